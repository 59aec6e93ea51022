#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What a device on the virtual HID bus publishes about itself, and the bus's naming rules.
//
// The bus is a directory named by UVMETER_HIDBUS. A device <stem> listens on the
// SOCK_SEQPACKET socket <stem>.sock and then publishes <stem>.dev, a text file of key=value
// lines (unknown keys are ignored), written to a temporary name and renamed so that readers
// never see half a file. It leaves by deleting <stem>.dev first, then closing its connections
// and deleting the socket. Every message on a connection is one whole HID report of the
// advertised length; the device answers on the connection that sent the request.
//
// Plain value type; the static helpers are pure or touch only the files named. Any thread.
struct HidBusDeviceFile
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serial;
    quint16 inputReportLength = 0;
    quint16 outputReportLength = 0;

    static constexpr const char *environmentVariable = "UVMETER_HIDBUS";
    static constexpr const char *deviceSuffix = ".dev";
    static constexpr const char *socketSuffix = ".sock";

    // The bus directory from the environment; empty when the program uses the system's devices.
    static QString busDirectory();

    // Reads the key=value text of a .dev file. The numbers may be decimal or 0x-prefixed
    // hexadecimal; serial may be missing or empty. False when vendor, product or a report
    // length is missing or out of range.
    static bool parse(const QByteArray &text, HidBusDeviceFile &out);

    // The file's text, every key on its own line.
    QByteArray toText() const;

    // Writes the file under a temporary name beside devPath and renames it to devPath, the
    // way a device announces itself. False when either step fails (nothing is left behind).
    bool publish(const QString &devPath) const;

    // <dir>/<stem>.sock for <dir>/<stem>.dev.
    static QString socketPathFor(const QString &devPath);
};
