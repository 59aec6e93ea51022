#pragma once

#include "commandline.h"
#include "configurationsettings.h"
#include "devicetable.h"
#include "failure.h"

#include <QByteArray>

#include <cstdio>
#include <memory>
#include <variant>

class HidPlatform;
class InstrumentSession;

// The uvmeter commands: finds the instrument the command line selects, runs the command over
// its session and writes the result to standard output (or the download's file), progress and
// failures to standard error. Single-threaded, on the thread of the application object.
class UvmeterTool
{
public:
    // platform is where instruments are looked for (HidPlatform::create() in the program).
    UvmeterTool(CommandLine commandLine, std::shared_ptr<HidPlatform> platform, FILE *out = stdout,
                FILE *err = stderr);
    ~UvmeterTool();

    // Runs the command; returns the exit status (a failure has written its line).
    int run();

private:
    MaybeFailure list();
    MaybeFailure info();
    MaybeFailure configGet();
    MaybeFailure configSet();
    MaybeFailure download();

    MaybeFailure loadTable();
    // Opens and identifies the instrument the command line selects.
    MaybeFailure select(InstrumentSession &session);
    // The configuration as the panel shows it after a read. damagedGivesDefaults: a block whose
    // own checksum is wrong gives the panel's defaults (with a warning) instead of a failure;
    // withLanguage: the four-band language word is read too.
    std::variant<ConfigurationSettings, Failure> readConfiguration(InstrumentSession &session,
                                                                   bool damagedGivesDefaults,
                                                                   bool withLanguage = true);
    void printConfiguration(const ConfigurationSettings &settings);
    void warnings(const InstrumentSession &session);

    void write(const QByteArray &bytes);
    void warn(const QString &line);

    CommandLine m_line;
    std::shared_ptr<HidPlatform> m_platform;
    FILE *m_out;
    FILE *m_err;
    DeviceTable m_table;
};
