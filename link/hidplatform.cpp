/*
 * Chooses the backend for the program: an installed override comes first, then the bus directory
 * named in the environment, then hidraw.
 */
#include "hidplatform.h"

#include "hidbusdevicefile.h"
#include "hidbusplatform.h"
#include "hidrawplatform.h"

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

std::shared_ptr<HidPlatform> HidPlatform::create()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        // The override is handed out shared, so every caller gets the same instance. The lock is
        // released before a default platform is built.
        if (overridePlatform)
            return overridePlatform;
    }
    const QString bus = HidBusDeviceFile::busDirectory();
    if (!bus.isEmpty())
        return std::make_shared<HidBusPlatform>(bus);
    return std::make_shared<HidrawPlatform>();
}
