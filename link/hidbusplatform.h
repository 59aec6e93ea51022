#pragma once

#include "hidplatform.h"

// The host side of the virtual HID bus (see HidBusDeviceFile for the bus's rules): devices are
// the .dev files of the bus directory in name order, an interface path is the .dev file's
// path, opening takes flock on the .dev file (exclusive or shared, never waiting) and connects
// to the device's SOCK_SEQPACKET socket. Thread rules as HidPlatform; the platform itself holds
// no mutable state.
class HidBusPlatform : public HidPlatform
{
public:
    explicit HidBusPlatform(const QString &busDirectory);

    QString busDirectory() const { return m_dir; }

    std::vector<InterfacePath> interfacePaths(quint16 vendorId, quint16 productId) override;
    OpenResult open(const QString &path, bool exclusive) override;

private:
    QString m_dir;
};
