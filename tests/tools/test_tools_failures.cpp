// Every failure of uvmeter ends with its own exit status and one line on standard error, with
// uvmeter-sim's faults standing in for a misbehaving instrument. The cases run side by side,
// each on its own bus, so that the ones that wait for the instrument's 6 s reply time-out do
// not add up.
#include "hidbusplatform.h"
#include "toolstesthelpers.h"

#include <QDir>

using namespace toolstest;

namespace {

// Describes one failure scenario that uvmeter is run against, on a bus of its own.
struct Case
{
    // Used as the message of every check that belongs to this case.
    const char *name;
    // uvmeter-sim options; no simulator when empty.
    QStringList simulator;
    // These arguments are passed to uvmeter after %BUS% and %BIN% are expanded.
    QStringList arguments;
    // This is the exit status uvmeter is expected to end with.
    int status;
    // The whole line on standard error ("%BUS%" stands for the bus directory, "%BIN%" for the
    // programs' folder); with prefixOnly, how it starts.
    QString message;
    // Set where the system's own error text follows the fixed start of the message.
    bool prefixOnly = false;
    // The test holds the instrument, as the program would.
    bool held = false;
};

// Profile 1 is the single-band simulator and profile 6 the four-band one; "with" appends
// case-specific options to either.
QList<Case> cases()
{
    const QStringList single = {"--profile", "1", "--pacing-us", "0"};
    const QStringList fourBand = {"--profile", "6", "--pacing-us", "0"};
    const auto with = [](QStringList options, const QStringList &more) { return options + more; };
    // The statuses in the table are 2 for refused usage or settings, 3 for no instrument or an
    // unplug, 4 for busy, 5 for no reply or a time-out, 6 for checksums, 7 for an error reply, 8
    // for a wrong header, 9 for the meter table, 10 for the output file, and 0 for success.
    return {
        {"no instrument", {}, {"info"}, 3, "uvmeter: no instrument found"},
        {"busy",
         single,
         {"download"},
         4,
         "uvmeter: the instrument is busy: another program holds it (%BUS%/uvmeter-2401001.dev)",
         false,
         true},
        {"key information without reply",
         with(single, {"--fault", "keyinfo=noreply"}),
         {"info"},
         5,
         "uvmeter: Read key infomation fail! (no reply from the instrument)"},
        {"unidentified instrument when one is asked for",
         with(single, {"--fault", "keyinfo=noreply", "--usb-serial", "USB-1"}),
         {"info", "--serial", "2401001"},
         5,
         "uvmeter: no instrument with serial number 2401001 found; one could not be identified: "
         "Read key infomation fail! (no reply from the instrument)"},
        {"summary without reply",
         with(single, {"--fault", "summary=noreply"}),
         {"download"},
         5,
         "uvmeter: Read instrument Error! (no complete reply from the instrument within 6 s)"},
        {"summary with a wrong frame checksum",
         with(single, {"--fault", "summary=framecrc"}),
         {"download"},
         6,
         "uvmeter: Read instrument Error! (the reply's checksum is wrong)"},
        {"configuration with a wrong data checksum",
         with(fourBand, {"--fault", "config-read=datacrc"}),
         {"config", "get"},
         6,
         "uvmeter: Read instrument Error! (the checksum of the reply's data is wrong)"},
        {"configuration error reply",
         with(fourBand, {"--fault", "config-read=error"}),
         {"config", "get"},
         7,
         "uvmeter: Read instrument Error! (the instrument answered with its error reply)"},
        {"device information error reply",
         with(fourBand, {"--fault", "devinfo=error"}),
         {"info"},
         7,
         "uvmeter: Failed to read device information! (the instrument answered with its error "
         "reply)"},
        {"language write error reply",
         with(fourBand, {"--fault", "language-write=error"}),
         {"config", "set", "smoothing=off"},
         7,
         "uvmeter: Write language Error! (the instrument answered with its error reply)"},
        {"summary with a wrong header",
         with(single, {"--fault", "summary=header"}),
         {"download"},
         8,
         "uvmeter: Read instrument Error! (the reply's header is not the expected one)"},
        {"curve failure",
         {"--profile", "5", "--pacing-us", "0", "--fault", "uva=fail"},
         {"download"},
         7,
         "uvmeter: Read curve data fail! (the instrument could not send the UVA curve)"},
        {"stalled curve",
         with(single, {"--fault", "power=stall"}),
         {"download", "--stall-timeout", "1"},
         5,
         "uvmeter: Get data timeout, please get again. (the UV curve stalled: nothing arrived "
         "for 1 s)"},
        {"curve over its time-out",
         // A short power curve, so that it is done well within the time-out on a busy machine.
         with(single, {"--samples", "32", "--fault", "temperature=stall"}),
         {"download", "--stream-timeout", "2.5", "--stall-timeout", "60"},
         5,
         "uvmeter: Get data timeout, please get again. (the temperature curve took longer than "
         "2.5 s)"},
        {"unplugged during a curve",
         with(fourBand, {"--fault", "uvb=unplug"}),
         {"download"},
         3,
         "uvmeter: the instrument was unplugged during the UVB curve"},
        {"meter number not in the table",
         with(single, {"--meter", "9999"}),
         {"info"},
         9,
         "uvmeter: Read MeterNo Fail! (meter number 9999 is not in the device table "
         "%BIN%/meterno)"},
        {"single-channel trigger power refused",
         {"--profile", "0", "--pacing-us", "0"},
         {"config", "set", "trigger-power=0.45"},
         2,
         "uvmeter: Trigger Power must between 0.5-5!"},
        {"four-band trigger power refused",
         fourBand,
         {"config", "set", "unit=uW/cm2", "trigger-power=99"},
         2,
         "uvmeter: Trigger Power must between 100-5000!"},
        {"no measure band",
         fourBand,
         {"config", "set", "bands="},
         2,
         "uvmeter: Please select at least one measure band\uFF01"},
        {"setting the profile hides",
         {"--profile", "4", "--pacing-us", "0"},
         {"config", "set", "unit=mW/cm2"},
         2,
         "uvmeter: setting \"unit\" is not offered for this instrument (page profile 4)"},
        {"bad format",
         {},
         {"download", "--format", "pdf"},
         2,
         "uvmeter: --format for download is json, csv or xlsx (uvmeter --help shows the usage)"},
        {"output file not writable",
         single,
         {"download", "--out", "%BUS%/missing/pass.json"},
         10,
         "uvmeter: cannot write %BUS%/missing/pass.json: ",
         true},
        // Not a failure: stray bytes before a reply are skipped.
        {"garbage before the summary",
         with(single, {"--fault", "summary=garbage:7"}),
         {"download", "--out", "%BUS%/pass.json"},
         0,
         QString()},
    };
}

// text is taken by value, so the Case keeps its placeholders.
QString expand(QString text, const QString &bus)
{
    return text.replace(QStringLiteral("%BUS%"), bus)
        .replace(QStringLiteral("%BIN%"), QCoreApplication::applicationDirPath());
}

} // namespace

class TestToolsFailures : public QObject
{
    Q_OBJECT
private slots:
    void everyFailureHasItsStatusAndLine();
};

// Three passes are used: first every bus and simulator is started, then each simulator is awaited
// and its uvmeter launched, and last every uvmeter is collected. This way start-ups and 6 s
// time-outs overlap instead of adding up.
void TestToolsFailures::everyFailureHasItsStatusAndLine()
{
    const QList<Case> all = cases();
    // Members are destroyed in reverse order: uvmeter, the held handle, the platform, the
    // simulator and last the bus directory, so nothing outlives the bus it runs on.
    struct Running
    {
        QTemporaryDir bus;
        std::unique_ptr<SimulatorProcess> simulator;
        std::unique_ptr<HidBusPlatform> platform;
        std::unique_ptr<HidPlatform::Handle> held;
        std::unique_ptr<Uvmeter> uvmeter;
    };
    // Each Running is kept behind a pointer, so it stays in place while the vector grows.
    std::vector<std::unique_ptr<Running>> running;
    for (const Case &c : all) {
        auto r = std::make_unique<Running>();
        // A failed QVERIFY returns at once, and the destructors stop the simulators that have
        // already started.
        QVERIFY(r->bus.isValid());
        // Cases without simulator options, such as "no instrument" and "bad format", run against
        // an empty bus.
        if (!c.simulator.isEmpty())
            r->simulator = std::make_unique<SimulatorProcess>(r->bus.path(), c.simulator);
        running.push_back(std::move(r));
    }
    for (size_t i = 0; i < running.size(); ++i) {
        Running &r = *running[i];
        const Case &c = all.at(int(i));
        if (r.simulator)
            QVERIFY2(r.simulator->waitFor(QStringLiteral("plugged")), c.name);
        // The handle is kept open in r.held until uvmeter has finished, so uvmeter finds the
        // instrument held.
        if (c.held) {
            r.platform = std::make_unique<HidBusPlatform>(r.bus.path());
            HidPlatform::OpenResult open =
                r.platform->open(r.bus.filePath(QStringLiteral("uvmeter-2401001.dev")), true);
            QVERIFY2(open.handle, c.name);
            r.held = std::move(open.handle);
        }
        QStringList arguments;
        for (const QString &argument : c.arguments)
            arguments.append(expand(argument, r.bus.path()));
        // Launched here without waiting; the result is collected in the third pass.
        r.uvmeter = std::make_unique<Uvmeter>(r.bus.path(), arguments);
    }
    for (size_t i = 0; i < running.size(); ++i) {
        Running &r = *running[i];
        const Case &c = all.at(int(i));
        const Result result = r.uvmeter->finish();
        QVERIFY2(result.finished, c.name);
        const QString expected = expand(c.message, r.bus.path());
        const QStringList lines = result.errorLines();
        // The exit status and the whole standard error are attached to every following check of
        // this case.
        const QString context = QStringLiteral("%1: exit %2, stderr \"%3\"")
                                    .arg(QLatin1String(c.name))
                                    .arg(result.exitCode)
                                    .arg(QString::fromUtf8(result.err));
        QVERIFY2(result.exitCode == c.status, qPrintable(context));
        // Nothing may reach standard output, not even on success, where the output goes to
        // %BUS%/pass.json.
        QVERIFY2(result.out.isEmpty(), qPrintable(context));
        // Success must leave standard error empty as well.
        if (c.status == 0) {
            QVERIFY2(lines.isEmpty(), qPrintable(context));
            continue;
        }
        // Exactly one line on standard error, matched in full or, with prefixOnly, by its start.
        QVERIFY2(lines.size() == 1, qPrintable(context));
        QVERIFY2(c.prefixOnly ? lines.first().startsWith(expected) : lines.first() == expected,
                 qPrintable(context));
    }
}

// Runs without a GUI; the .moc include serves the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestToolsFailures)
#include "test_tools_failures.moc"
