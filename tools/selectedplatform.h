#pragma once

#include "hidplatform.h"

#include <QStringList>

#include <atomic>
#include <memory>

// A view of a platform that shows only the interfaces of one chosen instrument, so that the
// HID device logic, which opens the instrument it finds, opens exactly that one. It also
// notices when an open was refused because another program holds the interface.
//
// Threads: as HidPlatform. Shares the platform it views.
class SelectedPlatform : public HidPlatform
{
public:
    SelectedPlatform(std::shared_ptr<HidPlatform> platform, const QStringList &paths);

    std::vector<InterfacePath> interfacePaths(quint16 vendorId, quint16 productId) override;
    OpenResult open(const QString &path, bool exclusive) override;

    // Some open of a chosen interface met a sharing violation.
    bool sawSharingViolation() const { return m_sawSharingViolation.load(); }

private:
    std::shared_ptr<HidPlatform> m_platform;
    const QStringList m_paths;
    std::atomic<bool> m_sawSharingViolation{false};
};
