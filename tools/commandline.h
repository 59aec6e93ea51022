#pragma once

#include "configurationsettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// What uvmeter was asked to do, parsed and checked from its arguments. Plain value; any thread.
struct CommandLine
{
    enum class Command
    {
        None,
        Help,
        Version,
        List,
        Info,
        ConfigGet,
        ConfigSet,
        Download,
    };
    enum class Format
    {
        Text,
        Json,
        Csv,
        Xlsx,
    };

    Command command = Command::None;
    Format format = Format::Text;
    QList<ConfigurationSettings::Assignment> assignments;
    // Instrument selection: its serial number (or USB serial string), or its interface path.
    QString serial;
    QString device;
    // The download's file; empty or "-" for standard output.
    QString out;
    // A device table to use instead of the installed one.
    QString table;
    int streamTimeoutMs = 180000;
    int stallTimeoutMs = 15000;
    bool verbose = false;
    // Why the arguments are refused; empty when they are fine.
    QString error;

    // arguments without the program name.
    static CommandLine parse(const QStringList &arguments);
    static QString usage();

    bool toStandardOutput() const { return out.isEmpty() || out == QLatin1String("-"); }
};
