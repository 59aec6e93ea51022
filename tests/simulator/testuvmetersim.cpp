/*
 * Runs uvmeter-sim as a child process on a bus kept in a temporary directory and talks to it
 * through HidBusPlatform. SimProcess starts the program with --bus, waits until its standard
 * output says it is plugged, sends commands on standard input and keeps all output for later
 * checks. The tests compare a stream with one from an InstrumentModel built in-process, stop
 * reading to overflow the connection, and unplug and plug by command while DeviceWatcher signals
 * arrival and removal. They also trigger an unplug fault mid-stream and check that bad options
 * exit with code 2, and several verify the bus directory ends up empty.
 */
#include "devicewatcher.h"
#include "hidbusdevicefile.h"
#include "hidbusplatform.h"
#include "instrumentmodel.h"
#include "simtesthelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace simtest;

namespace {

const char uvaRequest[] = "AB420000010004006AF8";

// uvmeter-sim as a separate process on a bus in a temporary directory, driven through its
// standard input.
class SimProcess
{
public:
    explicit SimProcess(const QString &bus) : m_bus(bus) {}
    // Asks the process to end and kills it if it has not within 10 s. It then waits again, so the
    // process has finished before the QProcess is destroyed.
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Starts it and waits until it says it is on the bus.
    bool start(const QStringList &arguments)
    {
        // The program must sit next to the test executable; --bus comes first, then the test's own
        // arguments.
        m_process.setProgram(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/uvmeter-sim"));
        m_process.setArguments(QStringList{QStringLiteral("--bus"), m_bus} + arguments);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        // A process that exits, or stays silent for 20 s, makes start return false.
        return waitForOutput("plugged ");
    }

    void command(const char *line)
    {
        // Each command is one line, and the write waits up to 5 s to be flushed.
        m_process.write(QByteArray(line) + '\n');
        m_process.waitForBytesWritten(5000);
    }

    // Waits until the output holds text at least times times.
    bool waitForOutput(const char *text, int times = 1)
    {
        QElapsedTimer clock;
        clock.start();
        // Counts over all output since start, so a line printed earlier counts too; waiting for a
        // second occurrence needs times set to 2.
        while (output().count(text) < times) {
            if (clock.elapsed() > 20000 || m_process.state() == QProcess::NotRunning)
                return output().count(text) >= times;
            m_process.waitForReadyRead(100);
        }
        return true;
    }

    QByteArray output()
    {
        // readAllStandardOutput hands each byte out only once, so output is kept in m_output and
        // every call sees everything since start.
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }

    QProcess &process() { return m_process; }

private:
    QString m_bus;
    QProcess m_process;
    QByteArray m_output;
};

// Everything in the bus directory, sockets included.
QStringList busEntries(const QString &bus)
{
    return QDir(bus).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                               QDir::NoDotAndDotDot);
}

// Returns null unless exactly one instrument with these ids is on the bus; otherwise opens it
// exclusively.
std::unique_ptr<HidPlatform::Handle> openOnly(HidBusPlatform &platform)
{
    const auto paths = platform.interfacePaths(0x2047, 0x0301);
    if (paths.size() != 1)
        return nullptr;
    return platform.open(paths.front().path, true).handle;
}

bool send(HidPlatform::Handle &handle, const QByteArray &frame)
{
    const QByteArray report = outputReport(frame);
    // Same report as outputReport gives, written with a one-second time-out.
    return handle.writeReport(reinterpret_cast<const quint8 *>(report.constData()), 64, 1000) ==
           HidPlatform::IoStatus::Ok;
}

// Payload of every report until the stream's end frame, or until two seconds of silence.
QByteArray readReports(HidPlatform::Handle &handle, int &reports, bool &wellFramed,
                       HidPlatform::IoStatus &last)
{
    QByteArray bytes;
    quint8 report[128];
    reports = 0;
    wellFramed = true;
    for (;;) {
        int received = 0;
        // last keeps the status that ended reading, so the caller can tell two seconds of silence
        // from a failed connection.
        last = handle.readReport(report, sizeof report, 2000, received);
        if (last != HidPlatform::IoStatus::Ok)
            return bytes;
        ++reports;
        if (received != 64 || report[0] != 0x3F || report[1] < 1 || report[1] > 62)
            wellFramed = false;
        // The length byte is capped at 62, so a bad value such as 255 can never copy past offset
        // 64 of the 128-byte buffer.
        bytes.append(reinterpret_cast<const char *>(report + 2), qMin<int>(report[1], 62));
        if (readStream(bytes, 0x42).complete)
            return bytes;
    }
}

} // namespace

class TestUvmeterSim : public QObject
{
    Q_OBJECT
private slots:
    void streamOverTheBusArrivesWhole();
    void hostThatStopsReadingLosesReportsBeyond64();
    void unplugAndPlugOnStandardInput();
    void removalMidStream();
    void refusesBadOptions();
};

// Profile 6, serial 777, 4000 samples. The .dev file must parse and carry the ids, the serial and
// 64-byte report lengths, and a socket must sit beside it under the same base name.
void TestUvmeterSim::streamOverTheBusArrivesWhole()
{
    QTemporaryDir bus;
    SimProcess sim(bus.path());
    QVERIFY(sim.start({"--profile", "6", "--serial", "777", "--samples", "4000"}));

    // What the device announces.
    QFile dev(bus.filePath(QStringLiteral("uvmeter-777.dev")));
    QVERIFY(dev.open(QIODevice::ReadOnly));
    HidBusDeviceFile info;
    QVERIFY(HidBusDeviceFile::parse(dev.readAll(), info));
    QCOMPARE(info.vendorId, quint16(0x2047));
    QCOMPARE(info.productId, quint16(0x0301));
    QCOMPARE(info.serial, QStringLiteral("777"));
    QCOMPARE(info.inputReportLength, quint16(64));
    QCOMPARE(info.outputReportLength, quint16(64));
    QVERIFY(QFile::exists(bus.filePath(QStringLiteral("uvmeter-777.sock"))));

    HidBusPlatform platform(bus.path());
    auto handle = openOnly(platform);
    QVERIFY(handle);
    QVERIFY(send(*handle, request(uvaRequest)));
    int reports = 0;
    bool wellFramed = false;
    HidPlatform::IoStatus last;
    const QByteArray bytes = readReports(*handle, reports, wellFramed, last);
    QVERIFY(wellFramed);
    const StreamFrames stream = readStream(bytes, 0x42);
    QVERIFY(stream.complete && stream.wellFormed);

    // The same instrument built here sends the same curve.
    InstrumentModel twin(InstrumentProfile::forIndex(6));
    twin.setSerialNumber(777);
    // Built with the serial and sample count the process was started with, since the whole stream
    // must match byte for byte.
    twin.newPass(4000, 777);
    QCOMPARE(bytes, twin.handleRequest(request(uvaRequest)).bytes());
    // 4000 samples of four bytes each make 16000 payload bytes.
    QCOMPARE(stream.payload.size(), 16000);

    // Commands are answered on the same connection, one reply per request.
    QVERIFY(send(*handle, request("AB41004000002600416B")));
    quint8 report[64];
    int received = 0;
    QCOMPARE(handle->readReport(report, 64, 5000, received), HidPlatform::IoStatus::Ok);
    // The reply fits in one report; byte 1 gives 48 payload bytes.
    QCOMPARE(int(report[1]), 48);
    const QByteArray summary(reinterpret_cast<const char *>(report + 2), 48);
    QCOMPARE(summary, twin.handleRequest(request("AB41004000002600416B")).bytes());
    // Nothing printed so far mentions dropped reports.
    QVERIFY(sim.output().count("dropped") == 0);
}

void TestUvmeterSim::hostThatStopsReadingLosesReportsBeyond64()
{
    QTemporaryDir bus;
    SimProcess sim(bus.path());
    // 20000 samples are far more than 64 reports can hold. After 800 ms without reading, the
    // backlog is drained with zero time-outs, capped at 1000 reads.
    QVERIFY(sim.start({"--profile", "6", "--samples", "20000"}));
    HidBusPlatform platform(bus.path());
    auto handle = openOnly(platform);
    QVERIFY(handle);
    QVERIFY(send(*handle, request(uvaRequest))); // 80000 bytes: about 1300 reports
    QTest::qSleep(800);

    // What the connection held when the host came back: 64 reports, give or take the few
    // the device sends while we drain them.
    int queued = 0;
    quint8 report[64];
    int received = 0;
    while (queued < 1000 &&
           handle->readReport(report, 64, 0, received) == HidPlatform::IoStatus::Ok)
        ++queued;
    // Up to eight extra reports may arrive while draining.
    QVERIFY2(queued >= 64 && queued <= 64 + 8, qPrintable(QString::number(queued)));

    int rest = 0;
    bool wellFramed = false;
    HidPlatform::IoStatus last;
    readReports(*handle, rest, wellFramed, last);
    // The host gets fewer than a full stream, and the process reports the loss on its output.
    QVERIFY(queued + rest < 1300);
    QVERIFY(sim.waitForOutput("dropped "));
}

void TestUvmeterSim::unplugAndPlugOnStandardInput()
{
    QTemporaryDir bus;
    // Set before the watcher is created and started; removed again only at the end of the test.
    qputenv("UVMETER_HIDBUS", QFile::encodeName(bus.path()));
    DeviceWatcher watcher;
    QVERIFY(watcher.start());
    // Spies attach after start but before the simulator runs, so its first arrival is still
    // counted.
    QSignalSpy arrived(&watcher, &DeviceWatcher::deviceArrived);
    QSignalSpy removed(&watcher, &DeviceWatcher::deviceRemoved);

    SimProcess sim(bus.path());
    QVERIFY(sim.start({"--profile", "1", "--serial", "12345", "--name", "meter"}));
    const QString dev = bus.filePath(QStringLiteral("meter.dev"));
    const QString sock = bus.filePath(QStringLiteral("meter.sock"));
    QTRY_VERIFY_WITH_TIMEOUT(arrived.count() >= 1, 10000);

    HidBusPlatform platform(bus.path());
    auto handle = openOnly(platform);
    QVERIFY(handle && handle->isPresent());

    sim.command("unplug");
    QVERIFY(sim.waitForOutput("unplugged"));
    // Unplugging removes both the device file and the socket, and the open handle goes dead.
    QVERIFY(!QFile::exists(dev));
    QVERIFY(!QFile::exists(sock));
    QVERIFY(!handle->isPresent());
    QTRY_VERIFY_WITH_TIMEOUT(removed.count() >= 1, 10000);
    QVERIFY(platform.interfacePaths(0x2047, 0x0301).empty());

    // Remembers the count so the plug is checked as a new arrival, not the first one.
    const int arrivals = int(arrived.count());
    sim.command("plug");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dev), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(arrived.count() > arrivals, 10000);
    // The dead handle is replaced; only a fresh open talks to the plugged-in instrument.
    handle = openOnly(platform);
    QVERIFY(handle);
    QVERIFY(send(*handle, request("AB2005001200")));
    quint8 report[64];
    int received = 0;
    QCOMPARE(handle->readReport(report, 64, 5000, received), HidPlatform::IoStatus::Ok);
    const QByteArray reply(reinterpret_cast<const char *>(report + 2), report[1]);
    // The reply is 26 bytes with the serial 12345 as a little-endian word at offset 12.
    QCOMPARE(reply.size(), 26);
    QCOMPARE(le32(reply, 12), 12345u);

    // quit must end the process normally with exit code 0 and leave no entries on the bus.
    sim.command("quit");
    QVERIFY(sim.process().waitForFinished(10000));
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
    QCOMPARE(busEntries(bus.path()), QStringList());
    qunsetenv("UVMETER_HIDBUS");
}

void TestUvmeterSim::removalMidStream()
{
    QTemporaryDir bus;
    SimProcess sim(bus.path());
    // Profile 4 with 8000 samples, and a fault that unplugs during the stream; more than 64
    // reports arrive before the read fails.
    QVERIFY(sim.start({"--profile", "4", "--samples", "8000", "--fault", "uva=unplug"}));
    HidBusPlatform platform(bus.path());
    auto handle = openOnly(platform);
    QVERIFY(handle);
    QVERIFY(send(*handle, request(uvaRequest)));
    int reports = 0;
    bool wellFramed = false;
    HidPlatform::IoStatus last = HidPlatform::IoStatus::Ok;
    const QByteArray bytes = readReports(*handle, reports, wellFramed, last);
    QCOMPARE(last, HidPlatform::IoStatus::Failed); // hung up, not silent
    QVERIFY(reports > 64);
    QVERIFY(!readStream(bytes, 0x42).complete);
    QVERIFY(!handle->isPresent());
    QVERIFY(sim.waitForOutput("unplugged"));
    QCOMPARE(busEntries(bus.path()), QStringList());

    // Terminated, it leaves the bus as clean as it found it.
    sim.command("plug");
    // Counts over all output, so 2 means the plug at start and this one.
    QVERIFY(sim.waitForOutput("plugged /", 2));
    // Back on the bus: the two entries are the device file and its socket.
    QCOMPARE(busEntries(bus.path()).size(), 2);
    sim.process().terminate();
    QVERIFY(sim.process().waitForFinished(10000));
    QCOMPARE(busEntries(bus.path()), QStringList());
}

void TestUvmeterSim::refusesBadOptions()
{
    QTemporaryDir bus;
    for (const QStringList &arguments :
         {QStringList{"--profile", "7"}, QStringList{"--fault", "uva=explode"},
          QStringList{"--samples", "999999"}, QStringList{"--date", "yesterday"}}) {
        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/uvmeter-sim"),
                      QStringList{"--bus", bus.path()} + arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(!process.readAllStandardError().isEmpty());
        QCOMPARE(busEntries(bus.path()), QStringList());
    }
}

// Returns a new test object, owned by the caller.
QObject *createTestUvmeterSim()
{
    return new TestUvmeterSim;
}

#include "testuvmetersim.moc"
