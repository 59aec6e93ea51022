#include "devicetable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

std::optional<QStringList> &searchPathsOverride()
{
    static std::optional<QStringList> paths;
    return paths;
}

} // namespace

DeviceTable DeviceTable::load()
{
    // Which table is in use is the first thing to know when an instrument is not recognised.
    for (const QString &path : searchPaths()) {
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable()) {
            DeviceTable table = loadFile(path);
            qInfo("device table %s with %d entries", qPrintable(path), int(table.m_entries.size()));
            return table;
        }
    }
    qInfo("no device table found");
    return DeviceTable();
}

DeviceTable DeviceTable::loadFile(const QString &path)
{
    DeviceTable table;
    const QFileInfo info(path);
    if (!info.isFile())
        return table;
    table.m_sourcePath = path;
    QSettings settings(path, QSettings::IniFormat);
    for (int n = 1;; ++n) {
        const QString group = QStringLiteral("Device%1").arg(n);
        if (settings.value(group + QStringLiteral("/MeterNo")).toString().isEmpty())
            break;
        Entry entry;
        entry.isBrightwell = settings.value(group + QStringLiteral("/IsBrightwell"));
        entry.uiIndex = settings.value(group + QStringLiteral("/UIIndex"));
        entry.model = settings.value(group + QStringLiteral("/Model"));
        entry.meterNo = settings.value(group + QStringLiteral("/MeterNo"));
        table.m_entries.append(entry);
    }
    return table;
}

QStringList DeviceTable::searchPaths()
{
    if (searchPathsOverride())
        return *searchPathsOverride();
    const QString name = QStringLiteral("meterno");
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList paths{appDir + QLatin1Char('/') + name};
    for (const QString &dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        paths.append(dir + QStringLiteral("/uv-energy-meter/") + name);
    paths.append(QDir::cleanPath(appDir + QStringLiteral("/../share/uv-energy-meter/") + name));
#ifdef UVM_INSTALL_DATA_DIR
    paths.append(QStringLiteral(UVM_INSTALL_DATA_DIR "/") + name);
#endif
    paths.removeDuplicates();
    return paths;
}

void DeviceTable::setSearchPathsOverride(const std::optional<QStringList> &paths)
{
    searchPathsOverride() = paths;
}

std::optional<DeviceTable::Entry> DeviceTable::find(quint32 meterNumber) const
{
    for (const Entry &entry : m_entries) {
        bool ok = false;
        const qlonglong value = entry.meterNo.toString().trimmed().toLongLong(&ok);
        if (ok && value == qlonglong(meterNumber))
            return entry;
    }
    return std::nullopt;
}
