#include "devicetable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

// A table larger than this is not a device table; it is not read at all.
constexpr qint64 MaximumTableSize = 16 * 1024 * 1024;

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// One value of an INI line, unescaped as an INI writer escapes it: surrounding spaces dropped,
// double quotes keep their content as it stands, backslash escapes (\\ \" \n \t …, \xHHHH,
// octal \0…) decoded. Commas are part of the text, and nothing is decoded as a typed value.
QString iniValue(QByteArrayView raw)
{
    QByteArray result;      // UTF-8
    qsizetype keepUpTo = 0; // trailing spaces outside quotes are dropped down to here
    bool quoted = false;
    qsizetype i = 0;
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
        ++i;
    while (i < raw.size()) {
        const char ch = raw[i++];
        if (ch == '"') {
            quoted = !quoted;
            keepUpTo = result.size();
        } else if (ch == '\\' && i < raw.size()) {
            const char code = raw[i++];
            static const char simple[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                             {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                             {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool done = false;
            for (const auto &pair : simple) {
                if (code == pair[0]) {
                    result += pair[1];
                    done = true;
                    break;
                }
            }
            if (!done && code == 'x') {
                char16_t value = 0;
                while (i < raw.size() && hexValue(raw[i]) >= 0)
                    value = char16_t((value << 4) | hexValue(raw[i++]));
                result += QString(QChar(value)).toUtf8();
            } else if (!done && code >= '0' && code <= '7') {
                char16_t value = char16_t(code - '0');
                while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7')
                    value = char16_t((value << 3) | (raw[i++] - '0'));
                result += QString(QChar(value)).toUtf8();
            }
            keepUpTo = result.size();
        } else {
            result += ch;
            if (quoted || (ch != ' ' && ch != '\t'))
                keepUpTo = result.size();
        }
    }
    result.truncate(keepUpTo);
    return QString::fromUtf8(result);
}

// The "[Group]" / "Key=Value" pairs of an INI text as "Group/Key" → value; a later value for the
// same key replaces an earlier one. Lines starting with ';' or '#' are comments; a backslash at
// the end of a line continues the value on the next line.
QHash<QString, QString> readIni(const QByteArray &text)
{
    QHash<QString, QString> values;
    QString group;
    QByteArray line;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // One logical line, joined over backslash-newline continuations.
        line.clear();
        for (;;) {
            qsizetype end = pos;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r')
                ++end;
            line += QByteArrayView(text).sliced(pos, end - pos);
            pos = end;
            if (pos < text.size()) {
                const char first = text[pos++];
                if (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r') &&
                    text[pos] != first)
                    ++pos;
            }
            if (line.endsWith('\\') && !line.endsWith("\\\\") && pos < text.size()) {
                line.chop(1);
                continue;
            }
            break;
        }
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            group = QString::fromUtf8(trimmed.mid(1, close < 0 ? -1 : close - 1)).trimmed();
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = QString::fromUtf8(trimmed.left(equals)).trimmed();
        if (key.isEmpty())
            continue;
        values.insert(group.isEmpty() ? key : group + QLatin1Char('/') + key,
                      iniValue(QByteArrayView(trimmed).sliced(equals + 1)));
    }
    return values;
}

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
    // The table is read as text. A general settings reader would also decode typed values
    // ("@Variant(…)") from the file's bytes, and such a value can ask for gigabytes of memory or
    // for an image to be built; the table has no use for either.
    QFile file(path);
    if (info.size() > MaximumTableSize) {
        qWarning("device table %s not read: %lld bytes is too large", qPrintable(path),
                 info.size());
        return table;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("device table %s not read: %s", qPrintable(path), qPrintable(file.errorString()));
        return table;
    }
    table = fromText(file.read(MaximumTableSize));
    table.m_sourcePath = path;
    return table;
}

DeviceTable DeviceTable::fromText(const QByteArray &text)
{
    DeviceTable table;
    const QHash<QString, QString> values = readIni(text);
    const auto value = [&values](const QString &group, const char *key) {
        const auto found = values.constFind(group + QLatin1Char('/') + QLatin1String(key));
        return found == values.cend() ? QVariant() : QVariant(*found);
    };
    for (int n = 1;; ++n) {
        const QString group = QStringLiteral("Device%1").arg(n);
        Entry entry;
        entry.meterNo = value(group, "MeterNo");
        if (entry.meterNo.toString().isEmpty())
            break;
        entry.isBrightwell = value(group, "IsBrightwell");
        entry.uiIndex = value(group, "UIIndex");
        entry.model = value(group, "Model");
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
