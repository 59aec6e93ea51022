#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// The device table: which meter numbers the program knows, with the model name, the page profile
// and the branding flag of each. Read once from the INI file "meterno"; never written. GUI thread
// (the search-path override is process-wide).
class DeviceTable
{
public:
    // One entry in file order, the values as read: [MeterNo, Model, UIIndex, IsBrightwell].
    struct Entry
    {
        QVariant meterNo;
        QVariant model;
        QVariant uiIndex;
        QVariant isBrightwell;
    };

    // Reads the first "meterno" found in searchPaths(); no file gives an empty table.
    static DeviceTable load();
    // Reads one file. Groups "Device1", "Device2", … are read in order until the first whose
    // MeterNo is empty; a missing or unreadable file gives an empty table.
    static DeviceTable loadFile(const QString &path);
    // The table in a file's text (UTF-8 INI); the source path stays empty.
    static DeviceTable fromText(const QByteArray &text);

    // Where "meterno" is looked for, first match wins: beside the program, then the XDG
    // configuration directories (where an administrator places a site table), then the
    // installed data directory relative to the program and at the configured prefix.
    static QStringList searchPaths();
    // Replaces searchPaths() (tests); an empty optional restores the default.
    static void setSearchPathsOverride(const std::optional<QStringList> &paths);

    const QVector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QString sourcePath() const { return m_sourcePath; }

    // The first entry whose MeterNo reads as this meter number; entries whose MeterNo is no
    // number never match.
    std::optional<Entry> find(quint32 meterNumber) const;

private:
    QVector<Entry> m_entries;
    QString m_sourcePath;
};
