#include "hidplatform.h"

#include <mutex>

namespace {

std::mutex overrideMutex; // guards overridePlatform
std::shared_ptr<HidPlatform> overridePlatform;

} // namespace

HidPlatform::Handle::~Handle() = default;

HidPlatform::~HidPlatform() = default;

void HidPlatform::setOverride(std::shared_ptr<HidPlatform> platform)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overridePlatform = std::move(platform);
}
