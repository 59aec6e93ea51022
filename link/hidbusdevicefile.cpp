/*
 * Reads and writes the key=value description that a device on the virtual bus publishes, and
 * derives its socket path. parse runs each numeric key through parseNumber and succeeds only when
 * vendor, product and both report lengths all parsed. toText writes the same five keys back, so
 * parse(toText()) returns the same values. publish writes that text through QSaveFile, and
 * socketPathFor maps a .dev path to its sibling .sock path.
 */
#include "hidbusdevicefile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

bool parseNumber(const QByteArray &text, quint32 maximum, quint32 &out)
{
    bool ok = false;
    // Base 0 takes both "0x2047" and "64".
    const qulonglong value = text.toULongLong(&ok, 0);
    // Rejecting values above maximum keeps the callers' narrowing casts lossless: "vendor=0x10000"
    // fails instead of becoming vendor 0.
    if (!ok || value > maximum)
        return false;
    out = quint32(value);
    return true;
}

} // namespace

QString HidBusDeviceFile::busDirectory()
{
    return qEnvironmentVariable(environmentVariable);
}

bool HidBusDeviceFile::parse(const QByteArray &text, HidBusDeviceFile &out)
{
    HidBusDeviceFile result;
    bool haveVendor = false, haveProduct = false, haveInput = false, haveOutput = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        const int eq = line.indexOf('=');
        // eq <= 0 skips blank lines, lines without '=' and lines whose key would be empty, such as
        // "=5".
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        quint32 number = 0;
        if (key == "vendor") {
            // number is reset on every line and is left untouched by a failed parse, so with a
            // duplicate key the last occurrence decides: "vendor=1" followed by "vendor=x" leaves
            // vendorId 0 and haveVendor false.
            haveVendor = parseNumber(value, 0xFFFF, number);
            result.vendorId = quint16(number);
        } else if (key == "product") {
            haveProduct = parseNumber(value, 0xFFFF, number);
            result.productId = quint16(number);
        } else if (key == "serial") {
            result.serial = QString::fromUtf8(value);
        } else if (key == "input_report_length") {
            haveInput = parseNumber(value, 0xFFFF, number);
            result.inputReportLength = quint16(number);
        } else if (key == "output_report_length") {
            haveOutput = parseNumber(value, 0xFFFF, number);
            result.outputReportLength = quint16(number);
        }
    }
    // serial is not among the required keys; when it is missing, result.serial stays empty.
    if (!haveVendor || !haveProduct || !haveInput || !haveOutput)
        return false;
    out = result;
    return true;
}

QByteArray HidBusDeviceFile::toText() const
{
    QByteArray text;
    // rightJustified pads but never truncates, so vendorId 0x47 is written as "vendor=0x0047" and
    // 0x2047 as "vendor=0x2047".
    text += "vendor=0x" + QByteArray::number(vendorId, 16).rightJustified(4, '0') + '\n';
    text += "product=0x" + QByteArray::number(productId, 16).rightJustified(4, '0') + '\n';
    text += "serial=" + serial.toUtf8() + '\n';
    text += "input_report_length=" + QByteArray::number(inputReportLength) + '\n';
    text += "output_report_length=" + QByteArray::number(outputReportLength) + '\n';
    return text;
}

bool HidBusDeviceFile::publish(const QString &devPath) const
{
    // QSaveFile writes a temporary file in the same directory and renames it on commit.
    QSaveFile file(devPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toText());
    return file.commit();
}

QString HidBusDeviceFile::socketPathFor(const QString &devPath)
{
    QString stem = devPath;
    // "/bus/meter.dev" becomes "/bus/meter.sock"; a path without the suffix just gains one, so
    // "/bus/x" becomes "/bus/x.sock".
    if (stem.endsWith(QLatin1String(deviceSuffix)))
        stem.chop(int(qstrlen(deviceSuffix)));
    return stem + QLatin1String(socketSuffix);
}
