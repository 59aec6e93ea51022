// The fault matrix: every fault the simulated instrument can commit, on every command and curve
// stream, through the measurement page as an operator drives it. Each case checks that the
// operator sees the message meant for that failure (and nothing else), that the page is usable
// afterwards (not busy, and the same action succeeds once the fault is gone), and that curves
// downloaded before the failure are still there.
//
// The slow cases wait out the 6 s reply time-out of a command each. The cases are grouped in
// test functions that CTest runs as separate programs, each well under a minute.
#include "simbench.h"

#include <QApplication>
#include <QTest>

#include <initializer_list>

namespace {

enum Action
{
    StartUp,     // the connection start-up when the instrument arrives
    ReadConfig,  // "Read" of the configuration panel of the instrument's family
    WriteConfig, // "Write" of the same panel
    Download,    // "Get Data"
};

const QString readError = QStringLiteral("Read instrument Error!");
const QString writeError = QStringLiteral("Write instrument Error!");
const QString keyError = QStringLiteral("Read key infomation fail!");
const QString deviceError = QStringLiteral("Failed to read device information!");
const QString languageReadError = QStringLiteral("Read language Error!");
const QString languageWriteError = QStringLiteral("Write language Error!");
const QString curveError = QStringLiteral("Read curve data fail!");
const QString configured = QStringLiteral("parameter configuration success!");
const QString timedOut = QStringLiteral("Get data timeout, please get again.");

// Which arrays a profile downloads, in chain order: P power, A B C V bands, T temperature.
QString chainOf(int profile)
{
    return profile == 6   ? QStringLiteral("ABCVT")
           : profile == 2 ? QStringLiteral("P")
                          : QStringLiteral("PT");
}

QByteArray curveOf(const SimBench::Curves &c, QChar letter)
{
    switch (letter.toLatin1()) {
    case 'P':
        return c.power;
    case 'A':
        return c.uva;
    case 'B':
        return c.uvb;
    case 'C':
        return c.uvc;
    case 'V':
        return c.uvv;
    default:
        return c.temperature;
    }
}

void addColumns()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("boxes");
    // Protocol notices (the identification commands raise their own).
    QTest::addColumn<int>("notices");
    // Downloads: the arrays complete after the failure (chain letters), and whether the
    // page reports a time-out.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("timeout");
}

void row(const char *name, int profile, Action action, const QStringList &faults,
         const QStringList &boxes, int notices = 0, const QString &kept = QString(),
         bool timeout = false)
{
    QTest::newRow(name) << profile << int(action) << faults << boxes << notices << kept << timeout;
}

// The button of the configuration panel that runs this action for the profile's family.
const char *panelButton(int profile, Action action)
{
    if (profile >= 4)
        return action == ReadConfig ? "pushButton_read" : "pushButton_setup";
    return action == ReadConfig ? "pushButton_readConfigure" : "pushButton_writeConfigure";
}

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT
private slots:
    void identificationFaults_data();
    void identificationFaults() { runCase(); }
    void configurationFaults_data();
    void configurationFaults() { runCase(); }
    void summaryFaults_data();
    void summaryFaults() { runCase(); }
    void singleChannelStreamFaults_data();
    void singleChannelStreamFaults() { runCase(); }
    void firstBandStreamFaults_data();
    void firstBandStreamFaults() { runCase(); }
    void lastBandStreamFaults_data();
    void lastBandStreamFaults() { runCase(); }
    void bandTemperatureStreamFaults_data();
    void bandTemperatureStreamFaults() { runCase(); }
    void pulledOutMidStream_data();
    void pulledOutMidStream();
    // An error reply is shorter than the reply the command waits for, so like silence it
    // costs the command's whole reply time-out.
    void slowIdentification_data();
    void slowIdentification() { runCase(); }
    void slowSingleChannelConfiguration_data();
    void slowSingleChannelConfiguration() { runCase(); }
    void slowFourBandReads_data();
    void slowFourBandReads() { runCase(); }
    void slowFourBandWrites_data();
    void slowFourBandWrites() { runCase(); }
    void slowSummary_data();
    void slowSummary() { runCase(); }

private:
    void runCase();
};

void TestFaultMatrix::identificationFaults_data()
{
    addColumns();
    // The key information (single-channel models) is read in one burst without alignment, so
    // stray bytes before it spoil it; every other reply is aligned on its start byte.
    for (const char *kind : {"garbage", "framecrc", "header", "noreply"})
        row(QByteArray("keyinfo ") + kind, 1, StartUp,
            {QStringLiteral("keyinfo=%1*1").arg(QLatin1String(kind))}, {keyError});
    // The error reply sends the page to the production block, which answers.
    row("keyinfo error", 1, StartUp, {"keyinfo=error*1"}, {});
    // The four-band models answer the key information with the error reply: the production
    // block identifies them. Its failures raise a notice of their own as well.
    row("devinfo garbage", 6, StartUp, {"devinfo=garbage*1"}, {});
    row("devinfo framecrc", 6, StartUp, {"devinfo=framecrc*1"}, {deviceError}, 1);
    row("devinfo datacrc", 6, StartUp, {"devinfo=datacrc*1"}, {deviceError}, 1);
    row("devinfo header", 6, StartUp, {"devinfo=header*1"}, {deviceError}, 1);
    // A failed version read raises its notice and ends the start-up without a box.
    for (int profile : {1, 6}) {
        const QByteArray p = " profile " + QByteArray::number(profile);
        row("version garbage" + p, profile, StartUp, {"version=garbage*1"}, {});
        row("version framecrc" + p, profile, StartUp, {"version=framecrc*1"}, {}, 1);
        row("version header" + p, profile, StartUp, {"version=header*1"}, {}, 1);
    }
}

void TestFaultMatrix::configurationFaults_data()
{
    addColumns();
    // Both families. A wrong block checksum loads the defaults without a word.
    for (int profile : {1, 6}) {
        const QByteArray p = " profile " + QByteArray::number(profile);
        row("config-read garbage" + p, profile, ReadConfig, {"config-read=garbage*1"}, {});
        row("config-read framecrc" + p, profile, ReadConfig, {"config-read=framecrc*1"},
            {readError});
        row("config-read datacrc" + p, profile, ReadConfig, {"config-read=datacrc*1"}, {});
        row("config-read header" + p, profile, ReadConfig, {"config-read=header*1"}, {readError});
        // A write is followed by a read of what the instrument now holds.
        row("config-write garbage" + p, profile, WriteConfig, {"config-write=garbage*1"},
            {configured});
        // The four-band write's error signature is its normal echo (71 00), so a damaged
        // echo reads as the instrument's error reply, which the panel passes over silently.
        row("config-write framecrc" + p, profile, WriteConfig, {"config-write=framecrc*1"},
            profile == 6 ? QStringList() : QStringList{writeError});
        row("config-write header" + p, profile, WriteConfig, {"config-write=header*1"},
            {writeError});
    }
    row("language-read garbage", 6, ReadConfig, {"language-read=garbage*1"}, {});
    row("language-read framecrc", 6, ReadConfig, {"language-read=framecrc*1"}, {languageReadError});
    row("language-read datacrc", 6, ReadConfig, {"language-read=datacrc*1"}, {languageReadError});
    row("language-read header", 6, ReadConfig, {"language-read=header*1"}, {languageReadError});
    // The language goes first; when it fails the configuration is not written.
    row("language-write garbage", 6, WriteConfig, {"language-write=garbage*1"}, {configured});
    // Its error signature is its normal echo too (71 2A): silence, as for an error reply.
    row("language-write framecrc", 6, WriteConfig, {"language-write=framecrc*1"}, {});
    row("language-write header", 6, WriteConfig, {"language-write=header*1"}, {languageWriteError});
}

void TestFaultMatrix::summaryFaults_data()
{
    addColumns();
    // Nothing is streamed after a failed summary; unmeasured values show as "----" and the
    // curves still come.
    for (int profile : {1, 6}) {
        const QByteArray p = " profile " + QByteArray::number(profile);
        row("summary garbage" + p, profile, Download, {"summary=garbage*1"}, {}, 0,
            chainOf(profile));
        for (const char *kind : {"framecrc", "datacrc", "header"})
            row(QByteArray("summary ") + kind + p, profile, Download,
                {QStringLiteral("summary=%1*1").arg(QLatin1String(kind))}, {readError});
        row("summary invalid" + p, profile, Download, {"summary=invalid*1"}, {}, 0,
            chainOf(profile));
    }
}

namespace {

// The faults of the curve streams named, at their place in the profile's chain: profile 1
// streams power then temperature; profile 6 with every band measured streams UVA, UVB, UVC,
// UVV, then temperature. A failure keeps the curves completed before it.
void streamRows(int profile, std::initializer_list<const char *> targets)
{
    addColumns();
    const QString chain = chainOf(profile);
    for (const char *target : targets) {
        const QChar letter = QLatin1String(target) == QLatin1String("temperature")
                                 ? QLatin1Char('T')
                             : QLatin1String(target) == QLatin1String("power")
                                 ? QLatin1Char('P')
                                 : QChar(QLatin1Char(target[2])).toUpper();
        const QString before = chain.left(chain.indexOf(letter));
        const auto name = [&](const char *kind) {
            return QByteArray(target) + " " + kind + " profile " + QByteArray::number(profile);
        };
        const auto faultText = [&](const char *kind) {
            return QStringList{
                QStringLiteral("%1=%2*1").arg(QLatin1String(target), QLatin1String(kind))};
        };
        // Stray bytes between frames are skipped, and stream frames carry no checked checksum.
        row(name("garbage"), profile, Download, faultText("garbage"), {}, 0, chain);
        row(name("framecrc"), profile, Download, faultText("framecrc"), {}, 0, chain);
        // Frames of another function never end the stream: the download times out.
        row(name("header"), profile, Download, faultText("header"), {}, 0, before, true);
        row(name("error"), profile, Download, faultText("error"), {curveError}, 0, before);
        row(name("fail"), profile, Download, faultText("fail"), {curveError}, 0, before);
        row(name("stall"), profile, Download, faultText("stall"), {}, 0, before, true);
    }
}

} // namespace

void TestFaultMatrix::singleChannelStreamFaults_data()
{
    streamRows(1, {"power", "temperature"});
}

void TestFaultMatrix::firstBandStreamFaults_data()
{
    streamRows(6, {"uva", "uvb"});
}

void TestFaultMatrix::lastBandStreamFaults_data()
{
    streamRows(6, {"uvc", "uvv"});
}

void TestFaultMatrix::bandTemperatureStreamFaults_data()
{
    streamRows(6, {"temperature"});
}

void TestFaultMatrix::slowIdentification_data()
{
    addColumns();
    row("devinfo error", 6, StartUp, {"devinfo=error*1"}, {deviceError}, 0);
    row("devinfo noreply", 6, StartUp, {"devinfo=noreply*1"}, {deviceError}, 1);
    // The version read has no error reply of its own: whatever comes instead is a failure.
    row("version error", 1, StartUp, {"version=error*1"}, {}, 1);
    row("version noreply", 1, StartUp, {"version=noreply*1"}, {}, 1);
}

void TestFaultMatrix::slowSingleChannelConfiguration_data()
{
    addColumns();
    // The instrument's error reply is passed over silently, silence is an error.
    row("config-read error profile 1", 1, ReadConfig, {"config-read=error*1"}, {});
    row("config-read noreply profile 1", 1, ReadConfig, {"config-read=noreply*1"}, {readError});
    row("config-write error profile 1", 1, WriteConfig, {"config-write=error*1"}, {});
    row("config-write noreply profile 1", 1, WriteConfig, {"config-write=noreply*1"}, {writeError});
}

void TestFaultMatrix::slowFourBandReads_data()
{
    addColumns();
    row("config-read error profile 6", 6, ReadConfig, {"config-read=error*1"}, {});
    row("config-read noreply profile 6", 6, ReadConfig, {"config-read=noreply*1"}, {readError});
    row("language-read error", 6, ReadConfig, {"language-read=error*1"}, {});
    row("language-read noreply", 6, ReadConfig, {"language-read=noreply*1"}, {languageReadError});
}

void TestFaultMatrix::slowFourBandWrites_data()
{
    addColumns();
    row("config-write error profile 6", 6, WriteConfig, {"config-write=error*1"}, {});
    row("config-write noreply profile 6", 6, WriteConfig, {"config-write=noreply*1"}, {writeError});
    row("language-write error", 6, WriteConfig, {"language-write=error*1"}, {});
    row("language-write noreply", 6, WriteConfig, {"language-write=noreply*1"},
        {languageWriteError});
}

void TestFaultMatrix::slowSummary_data()
{
    addColumns();
    // The summaries have no error reply: the instrument's refusal is a failed read.
    for (int profile : {1, 6}) {
        const QByteArray p = " profile " + QByteArray::number(profile);
        row("summary error" + p, profile, Download, {"summary=error*1"}, {readError});
        row("summary noreply" + p, profile, Download, {"summary=noreply*1"}, {readError});
    }
}

void TestFaultMatrix::runCase()
{
    QFETCH(int, profile);
    QFETCH(int, action);
    QFETCH(QStringList, faults);
    QFETCH(QStringList, boxes);
    QFETCH(int, notices);
    QFETCH(QString, kept);
    QFETCH(bool, timeout);

    SimBench bench(profile, profile == 6 ? 0x0F : 0);
    SimBench::Curves before;
    if (action != StartUp)
        QVERIFY(bench.connect());
    if (action == ReadConfig || action == WriteConfig) {
        // A measurement downloaded before the fault: the failure must not cost it.
        QVERIFY(bench.download());
        before = bench.curves();
        QVERIFY(!curveOf(before, chainOf(profile).at(0)).isEmpty());
    }
    QCOMPARE(bench.boxes().texts(), QStringList());
    for (const QString &faultText : faults)
        QVERIFY2(bench.fault(faultText), qPrintable(faultText));

    switch (Action(action)) {
    case StartUp:
        QVERIFY(bench.connect());
        break;
    case ReadConfig:
    case WriteConfig:
        bench.click(panelButton(profile, Action(action)));
        break;
    case Download:
        QVERIFY(bench.download());
        break;
    }

    // The message meant for this failure, and no other. Frames of a foreign function are not
    // stepped over but scanned byte by byte, so when their payload happens to hold AB C2 the
    // stream ends as failed instead of timing out: either is the operator's answer.
    if (timeout && bench.boxes().texts() == QStringList{curveError}) {
        timeout = false;
        boxes = bench.boxes().texts();
    }
    QCOMPARE(bench.boxes().texts(), boxes);
    QCOMPARE(bench.notices().size(), notices);
    QVERIFY(!bench.page().isGettingData());
    const SimBench::Curves afterFault = bench.curves();
    if (action == Download) {
        QCOMPARE(bench.text("label_readTime") == timedOut, timeout);
    } else if (action != StartUp) {
        // A command's failure leaves the downloaded measurement alone.
        QVERIFY(bench.curves() == before);
    }

    // Usable again: with the instrument behaving, the same action succeeds.
    bench.clearFaults();
    bench.boxes().clear();
    bench.notices().clear();
    switch (Action(action)) {
    case StartUp:
        bench.disconnect();
        QVERIFY(bench.connect());
        QCOMPARE(bench.page().uiIndex, profile);
        QVERIFY(!bench.text("lineEdit_firmwareVersion").isEmpty());
        QCOMPARE(bench.boxes().texts(), QStringList());
        break;
    case ReadConfig:
        bench.click(panelButton(profile, ReadConfig));
        QCOMPARE(bench.boxes().texts(), QStringList());
        break;
    case WriteConfig:
        bench.click(panelButton(profile, WriteConfig));
        QCOMPARE(bench.boxes().texts(), QStringList{configured});
        break;
    case Download: {
        QVERIFY(bench.download());
        QCOMPARE(bench.boxes().texts(), QStringList());
        QVERIFY(bench.page().findChild<QWidget *>(QStringLiteral("progressBar"))->isHidden());
        // The curves completed before the failure were kept whole; the others were never
        // finished and stayed empty.
        const SimBench::Curves full = bench.curves();
        for (const QChar letter : chainOf(profile)) {
            QVERIFY(!curveOf(full, letter).isEmpty());
            const QByteArray curve = curveOf(afterFault, letter);
            if (kept.contains(letter))
                QVERIFY2(curve == curveOf(full, letter), qPrintable(QString(letter)));
            else
                QVERIFY2(curve.isEmpty(), qPrintable(QString(letter)));
        }
        break;
    }
    }
    QCOMPARE(bench.notices(), QStringList());
}

void TestFaultMatrix::pulledOutMidStream_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("target");
    for (const char *target : {"power", "temperature"})
        QTest::addRow("%s profile 1", target) << 1 << QString::fromLatin1(target);
    for (const char *target : {"uva", "uvb", "uvc", "uvv", "temperature"})
        QTest::addRow("%s profile 6", target) << 6 << QString::fromLatin1(target);
}

void TestFaultMatrix::pulledOutMidStream()
{
    QFETCH(int, profile);
    QFETCH(QString, target);
    SimBench bench(profile, profile == 6 ? 0x0F : 0);
    QVERIFY(bench.connect());
    QVERIFY(bench.download());
    const SimBench::Curves full = bench.curves();
    bench.boxes().clear();

    QVERIFY(bench.fault(target + QStringLiteral("=unplug*1")));
    bench.click("pushButton_getData");
    QVERIFY(bench.page().isGettingData());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.isPlugged(), 30000);
    // The main window hears of the removal and closes the link: the page lets go at once.
    bench.disconnect();
    QVERIFY(!bench.page().isGettingData());
    QVERIFY(bench.page().findChild<QWidget *>(QStringLiteral("progressBar"))->isHidden());
    QCOMPARE(bench.boxes().texts(), QStringList());

    // Plugged back in, it identifies and downloads in full.
    bench.plug();
    QVERIFY(bench.connect());
    QCOMPARE(bench.page().uiIndex, profile);
    QVERIFY(bench.download());
    QCOMPARE(bench.boxes().texts(), QStringList());
    QVERIFY(bench.curves() == full);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Boxes go to standard error rather than waiting for a click if one is not recorded.
    qputenv("UVM_NONINTERACTIVE", "1");
    TestFaultMatrix test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_faultmatrix.moc"
