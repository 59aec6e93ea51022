// Downloading a measurement over the scripted instrument: the summary on both paths, the chain of
// streams per profile, completion, failure, time-out, busy notices and the link going away.
#include "downloadcontroller.h"
#include "mythread.h"
#include "pagefixture.h"
#include "workspacetests.h"

#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QThread>

namespace {

// Upper bound for polled waits on the reader thread; the QTRY macros return as soon as the
// condition holds.
constexpr int kLongWait = 20000;

// Builds count 16-bit samples counting up from start, low byte first, giving 2 * count bytes.
// Negative values wrap as two's complement, so ramp16(60, -20) begins EC FF.
QByteArray ramp16(int count, int start)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const int v = start + i;
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    }
    return out;
}

// Same for 32-bit samples, giving 4 * count bytes: ramp32(150, 2000) holds 2000 through 2149.
QByteArray ramp32(int count, qint64 start)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char(((start + i) >> shift) & 0xFF));
    return out;
}

// Follows the order of FakeInstrument::streams and of the stream names the fake logs, so one value
// both indexes the array and matches the request name.
enum StreamIndex
{
    Power,
    UVA,
    UVB,
    UVC,
    UVV,
    Temperature8,
    Temperature10
};

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT
private slots:
    void chainPerProfile_data();
    void chainPerProfile();
    void resultFieldsFollowProfileAndUnit_data();
    void resultFieldsFollowProfileAndUnit();
    void invalidSummaryStillDownloadsCurves();
    void completionWaitsForTheBufferToStopGrowing();
    void strayBytesBeforeTheFirstFrame();
    void failureFrameEndsTheChain_data();
    void failureFrameEndsTheChain();
    void timeOutLeavesItsTextAndAllowsANewDownload();
    void busyNoticesDuringADownload();
    void linkClosingEndsADownloadAtOnce();
    void requestOrSummaryFailures();
    void curveReportAndSaveButtons();

private:
    static void fillStreams(FakeInstrument &instrument);
    static void waitIdle(PageFixture &f);
    static QStringList streamRequests(const FakeInstrument &instrument);
};

// Gives each stream a distinct curve. Power gets 800 bytes, which is four 200-byte frames. Each
// band gets 600 bytes starting at 1000 times its index, so UVA starts at 1000 and UVV at 4000. The
// temperature streams get 120 and 140 bytes. Because every starting value differs, a curve stored
// in the wrong slot fails the comparison.
void TestDownload::fillStreams(FakeInstrument &instrument)
{
    instrument.streams[Power].curve = ramp16(400, 100);
    for (int band = UVA; band <= UVV; ++band)
        instrument.streams[size_t(band)].curve = ramp32(150, 1000 * band);
    instrument.streams[Temperature8].curve = ramp16(60, -20);
    instrument.streams[Temperature10].curve = ramp16(70, 250);
}

void TestDownload::waitIdle(PageFixture &f)
{
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->isGettingData(), kLongWait);
}

// Keeps only stream requests, in the order they were written, with the seven-character "stream "
// prefix removed.
QStringList TestDownload::streamRequests(const FakeInstrument &instrument)
{
    QStringList streams;
    for (const QString &request : instrument.requests())
        if (request.startsWith(QLatin1String("stream ")))
            streams.append(request.mid(7));
    return streams;
}

// mask goes into fourConfig[0]. In the rows, 0x05 selects UVA and UVC and 0x04 selects UVC alone.
// Profiles below 4 request temperature8 and profiles from 4 on request temperature10.
void TestDownload::chainPerProfile_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("streams");
    QTest::newRow("profile 0") << 0 << 0x0F << QStringList{"power", "temperature8"};
    QTest::newRow("profile 1") << 1 << 0x0F << QStringList{"power", "temperature8"};
    QTest::newRow("profile 2: no temperature") << 2 << 0x0F << QStringList{"power"};
    QTest::newRow("profile 4") << 4 << 0x0F << QStringList{"UVA", "temperature10"};
    QTest::newRow("profile 5") << 5 << 0x0F << QStringList{"UVA", "temperature10"};
    QTest::newRow("profile 6, UVA and UVC")
        << 6 << 0x05 << QStringList{"UVA", "UVC", "temperature10"};
    QTest::newRow("profile 6, UVC only") << 6 << 0x04 << QStringList{"UVC", "temperature10"};
    // A profile the page does not know takes the single-channel path; with no temperature
    // request known for it the chain ends after the power curve.
    QTest::newRow("profile 7 unknown") << 7 << 0x0F << QStringList{"power"};
    QTest::newRow("profile 6, all")
        << 6 << 0x0F << QStringList{"UVA", "UVB", "UVC", "UVV", "temperature10"};
}

// Downloads twice on one fixture. The first press checks the chain, the stored curves and the idle
// page; the second shows that a finished download does not block a new one.
void TestDownload::chainPerProfile()
{
    QFETCH(int, profile);
    QFETCH(int, mask);
    QFETCH(QStringList, streams);
    PageFixture f;
    fillStreams(f.instrument);
    f.instrument.fourConfig[0] = mask;
    f.connect(2100 + profile);
    // Drops the requests sent while connecting, so only the download's own stream requests are
    // compared.
    f.instrument.clearLog();

    f.click("pushButton_getData");
    QVERIFY(f.page->isGettingData());
    // Label and bar are already shown when the click returns, before any stream data has been
    // read.
    QVERIFY(!f.hidden("label_readTime"));
    QVERIFY(!f.hidden("progressBar"));
    waitIdle(f);
    QCOMPARE(f.boxes.texts(), QStringList());
    QCOMPARE(streamRequests(f.instrument), streams);
    QVERIFY(f.hidden("label_readTime"));
    QVERIFY(f.hidden("progressBar"));
    QVERIFY(f.text("label_readTime").isEmpty());
    QVERIFY(f.page->download()->holdsGate());

    // Streams outside the row's chain must stay empty on the page, so an extra or misfiled curve
    // fails the comparison.
    const auto expected = [&](const char *name, StreamIndex index) {
        return streams.contains(QLatin1String(name)) ? f.instrument.streams[index].curve
                                                     : QByteArray();
    };
    QCOMPARE(f.page->GetPowerData(), expected("power", Power));
    QCOMPARE(f.page->GetPowerAData(), expected("UVA", UVA));
    QCOMPARE(f.page->GetPowerBData(), expected("UVB", UVB));
    QCOMPARE(f.page->GetPowerCData(), expected("UVC", UVC));
    QCOMPARE(f.page->GetPowerVData(), expected("UVV", UVV));
    // The page keeps a single temperature array, filled from whichever temperature stream the
    // profile requests.
    QCOMPARE(f.page->GetTempData(), profile >= 4 ? expected("temperature10", Temperature10)
                                                 : expected("temperature8", Temperature8));
    // Profile 2 has no temperature stream. Its button is hidden, yet a programmatic click still
    // reaches the handler, which reports that there is no data.
    if (profile == 2) {
        QVERIFY(f.hidden("pushButton_temperatureCurve"));
        f.click("pushButton_temperatureCurve");
        QCOMPARE(f.boxes.texts(), QStringList{"please get data first!"});
    }
    // Another press downloads afresh.
    f.instrument.clearLog();
    f.click("pushButton_getData");
    waitIdle(f);
    QCOMPARE(streamRequests(f.instrument), streams);
}

// Values come from the fake's defaults unless the test sets them. fourEnergy[1] = 1500 shows as
// 1500 in μW, 1.50 in mW and 15.0 in W/m². fourDuration 123 shows as 12.3 and fourTemperature 251
// as 25.1. The summary {300, 350, 1000, 1234} gives 30.0 and 35.0, with energy shown as 1234 or
// 123.4 depending on the profile.
void TestDownload::resultFieldsFollowProfileAndUnit_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single whole energy") << 1 << ""
                                         << "lineEdit_UVEnergy"
                                         << "1234";
    QTest::newRow("single tenths energy") << 0 << ""
                                          << "lineEdit_UVEnergy"
                                          << "123.4";
    QTest::newRow("single tenths power") << 0 << ""
                                         << "lineEdit_maxUVPower"
                                         << "100.0";
    QTest::newRow("single temperature") << 1 << ""
                                        << "lineEdit_data1MaxTemperature"
                                        << "30.0";
    QTest::newRow("single time") << 1 << ""
                                 << "lineEdit_data1Time"
                                 << "35.0";
    QTest::newRow("profile 4 UVA energy") << 4 << ""
                                          << "lineEdit_UVEnergy"
                                          << "1.0";
    QTest::newRow("profile 5 UVA power") << 5 << ""
                                         << "lineEdit_maxUVPower"
                                         << "2";
    QTest::newRow("profile 5 time") << 5 << ""
                                    << "lineEdit_data1Time"
                                    << "12.3";
    QTest::newRow("UVB energy μW") << 6 << "radioButton_uWcm"
                                   << "lineEdit_UVBEnergy"
                                   << "1500";
    QTest::newRow("UVB energy mW") << 6 << "radioButton_mWcm"
                                   << "lineEdit_UVBEnergy"
                                   << "1.50";
    QTest::newRow("UVB energy W/m²") << 6 << "radioButton_Wm"
                                     << "lineEdit_UVBEnergy"
                                     << "15.0";
    QTest::newRow("UVV power W/m²") << 6 << "radioButton_Wm"
                                    << "lineEdit_UVVMaxPower"
                                    << "50.0";
    QTest::newRow("profile 6 temperature") << 6 << "radioButton_Wm"
                                           << "lineEdit_data2MaxTemperature"
                                           << "25.1";
}

// An empty unit leaves the page's default unit selected.
void TestDownload::resultFieldsFollowProfileAndUnit()
{
    QFETCH(int, profile);
    QFETCH(QString, unit);
    QFETCH(QString, field);
    PageFixture f;
    fillStreams(f.instrument);
    f.instrument.singleSummary = {300, 350, 1000, 1234};
    f.connect(2100 + profile);
    if (!unit.isEmpty())
        f.w<QRadioButton>(unit.toLatin1().constData())->setChecked(true);
    f.click("pushButton_getData");
    // The summary is shown before the curves arrive.
    QTEST(f.text(field.toLatin1().constData()), "expected");
    waitIdle(f);
    // Checked again once idle, so finishing the curves must leave the summary fields unchanged.
    QTEST(f.text(field.toLatin1().constData()), "expected");
}

void TestDownload::invalidSummaryStillDownloadsCurves()
{
    PageFixture f;
    fillStreams(f.instrument);
    // 0x8000 as the duration marks the summary invalid. All four fields then read "----", while
    // both curves still download in full.
    f.instrument.singleSummary = {300, 0x8000, 1000, 1234};
    f.connect(2101);
    f.click("pushButton_getData");
    for (const char *name : {"lineEdit_UVEnergy", "lineEdit_maxUVPower",
                             "lineEdit_data1MaxTemperature", "lineEdit_data1Time"})
        QCOMPARE(f.text(name), QStringLiteral("----"));
    waitIdle(f);
    QCOMPARE(f.page->GetPowerData(), f.instrument.streams[Power].curve);
    QCOMPARE(f.page->GetTempData(), f.instrument.streams[Temperature8].curve);

    // Profile 6: one marker anywhere empties all ten fields.
    f.instrument.fourEnergy[2] = 0x80000000LL;
    // Reconnects the same fixture as profile 6 without a disconnect in between.
    f.connect(2106);
    f.click("pushButton_getData");
    for (const char *name : {"lineEdit_UVAEnergy", "lineEdit_UVVMaxPower",
                             "lineEdit_data2MaxTemperature", "lineEdit_data2Time"})
        QCOMPARE(f.text(name), QStringLiteral("----"));
    waitIdle(f);
    QCOMPARE(f.page->GetPowerAData(), f.instrument.streams[UVA].curve);
}

void TestDownload::completionWaitsForTheBufferToStopGrowing()
{
    // Driven tick by tick without a reader thread: the timer only fires in the event loop.
    PageFixture f;
    fillStreams(f.instrument);
    // Passing false skips openThreadSlot, so no reader thread pulls bytes from the fake; the test
    // feeds them itself through SaveData.
    f.connect(2101, false);
    f.page->ReadPowerData();
    QVERIFY(f.page->isGettingData());
    auto *bar = f.w<QProgressBar>("progressBar");
    QCOMPARE(bar->maximum(), 142090);
    QByteArray all;
    const QByteArray curve = f.instrument.streams[Power].curve;
    // Two data frames with 300 and 500 payload bytes, instead of the fake's 200-byte frames.
    all += FakeInstrument::streamFrame(0x42, curve.left(300));
    all += FakeInstrument::streamFrame(0x42, curve.mid(300));
    // The end frame arrives together with the last data frame...
    f.page->SaveData(all.left(100));
    // Each updatePowerProgress call stands for one timer tick. After the first 100 bytes the bar
    // shows 100.
    f.page->updatePowerProgress();
    QCOMPARE(bar->value(), 100);
    f.page->SaveData(all.mid(100) + FakeInstrument::streamFrame(0x42, QByteArray()));
    // The buffer grew during this tick, so the stream is not taken as complete, even though its
    // end frame has arrived.
    f.page->updatePowerProgress();
    QVERIFY(!f.page->download()->streamComplete);
    QVERIFY(f.page->GetPowerData().isEmpty());
    QCOMPARE(f.text("label_readTime"), QStringLiteral("Getting data, please wait……"));
    // ...and is found at the first tick at which the buffer did not grow.
    f.page->updatePowerProgress();
    QCOMPARE(f.page->GetPowerData(), curve);
    QCOMPARE(f.text("label_readTime"), QStringLiteral("Get data success."));
    // The temperature stream follows at once, on its own scale.
    QCOMPARE(streamRequests(f.instrument).last(), QStringLiteral("temperature8"));
    QCOMPARE(bar->maximum(), 8890);
    QCOMPARE(bar->value(), 0);
    // Ends the temperature stream that was just started, so the page is idle before teardown.
    f.page->closeThreadSlot();
    QVERIFY(!f.page->isGettingData());
}

void TestDownload::strayBytesBeforeTheFirstFrame()
{
    PageFixture f;
    fillStreams(f.instrument);
    // Stray bytes, including a start byte that begins no frame, are stepped over one by one.
    f.instrument.streams[Power].garbage = QByteArray::fromHex("00abff42ab4300ab");
    // The temperature stream is preceded by nothing but a lone start byte.
    f.instrument.streams[Temperature8].garbage = QByteArray::fromHex("ab");
    f.connect(2101);
    f.click("pushButton_getData");
    waitIdle(f);
    QCOMPARE(f.boxes.texts(), QStringList());
    // The stored curve matches byte for byte, so none of the stray bytes reached it.
    QCOMPARE(f.page->GetPowerData(), f.instrument.streams[Power].curve);
    QCOMPARE(f.page->GetTempData(), f.instrument.streams[Temperature8].curve);
}

void TestDownload::failureFrameEndsTheChain_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<QStringList>("streams");
    QTest::newRow("in the power stream") << int(Power) << QStringList{"power"};
    QTest::newRow("in the temperature stream")
        << int(Temperature8) << QStringList{"power", "temperature8"};
}

void TestDownload::failureFrameEndsTheChain()
{
    QFETCH(int, failing);
    PageFixture f;
    fillStreams(f.instrument);
    f.instrument.streams[size_t(failing)].failAfterFirst = true;
    f.connect(2101);
    f.instrument.clearLog();
    f.click("pushButton_getData");
    // The box is raised once the reader has met the failure bytes, so the test polls for it.
    QTRY_COMPARE_WITH_TIMEOUT(f.boxes.texts(), QStringList{"Read curve data fail!"}, kLongWait);
    QCOMPARE(f.boxes.messages().first().title, QStringLiteral("information"));
    waitIdle(f);
    QTEST(streamRequests(f.instrument), "streams");
    QVERIFY(f.hidden("progressBar"));
    QVERIFY(f.hidden("label_readTime"));
    // Temperature stays empty in both rows, because it was either never requested or is the stream
    // that failed.
    QVERIFY(f.page->GetTempData().isEmpty());
    // The curves completed before the failure are kept.
    QCOMPARE(f.page->GetPowerData(),
             failing == Power ? QByteArray() : f.instrument.streams[Power].curve);
    QVERIFY(f.page->download()->holdsGate());
    // Exactly one box, so the failure is not reported a second time as a time-out.
    QCOMPARE(f.boxes.texts().size(), 1);
}

void TestDownload::timeOutLeavesItsTextAndAllowsANewDownload()
{
    PageFixture f;
    fillStreams(f.instrument);
    // The temperature stream never sends its end frame, so only the stream time-out can end it;
    // 700 ms keeps the wait short.
    f.instrument.streams[Temperature8].endless = true;
    f.page->setStreamTimeoutMs(700);
    // The first press shows the Chinese time-out text and the second the English one.
    f.page->chineseUi = true;
    f.connect(2101);
    f.click("pushButton_getData");
    waitIdle(f);
    QCOMPARE(f.text("label_readTime"), QStringLiteral("获取数据超时，请重新获取！"));
    f.page->chineseUi = false;
    f.instrument.clearLog();
    f.click("pushButton_getData");
    waitIdle(f);
    QCOMPARE(f.text("label_readTime"), QStringLiteral("Get data timeout, please get again."));
    // Unlike a successful download, a time-out leaves the label and the bar visible.
    QVERIFY(!f.hidden("label_readTime"));
    QVERIFY(!f.hidden("progressBar"));
    QVERIFY(f.boxes.texts().isEmpty());
    QCOMPARE(streamRequests(f.instrument), (QStringList{"power", "temperature8"}));
    QCOMPARE(f.page->GetPowerData(), f.instrument.streams[Power].curve);
    QVERIFY(f.page->GetTempData().isEmpty());
    QVERIFY(f.page->download()->holdsGate());

    // The instrument answers again: a new press downloads everything.
    f.instrument.streams[Temperature8].endless = false;
    f.click("pushButton_getData");
    waitIdle(f);
    QCOMPARE(f.page->GetTempData(), f.instrument.streams[Temperature8].curve);
    QVERIFY(f.hidden("progressBar"));
}

void TestDownload::busyNoticesDuringADownload()
{
    PageFixture f;
    fillStreams(f.instrument);
    // The endless power stream keeps the download running for the whole test.
    f.instrument.streams[Power].endless = true;
    // The switcher and the page actions only record calls, so any button that gets past the busy
    // check would show up in languageAsked or actions.
    QList<bool> languageAsked;
    f.page->setLanguageSwitcher([&](bool chinese) {
        languageAsked.append(chinese);
        return true;
    });
    int actions = 0;
    PageActions pageActions;
    pageActions.openPowerCurve = pageActions.openTemperatureCurve = pageActions.saveUVPower =
        pageActions.saveTemperature = pageActions.printReport = [&](ProducePage *) { ++actions; };
    f.page->setPageActions(pageActions);
    f.connect(2101);
    f.click("pushButton_getData");
    QVERIFY(f.page->isGettingData());
    // Cleared after the download has started, so any request written by a button press would
    // appear in the log.
    f.instrument.clearLog();

    // The notice shared by all buttons except the power curve button, whose text differs.
    const QString busy = QStringLiteral("Getting data,please wait …");
    const struct
    {
        const char *button;
        QString notice;
    } cases[] = {
        {"pushButton_getData", busy},
        {"pushButton_UVPowerCurve", QStringLiteral("Getting data,please wait   ")},
        {"pushButton_temperatureCurve", busy},
        {"pushButton_printReport", busy},
        {"pushButton_saveUVPower", busy},
        {"pushButton_saveTemperature", busy},
        {"pushButton_languageEn", busy},
        {"pushButton_languageZh", busy},
        {"pushButton_readConfigure", busy},
        {"pushButton_writeConfigure", busy},
        {"pushButton_read", busy},
        {"pushButton_setup", busy},
    };
    for (const auto &c : cases) {
        f.boxes.clear();
        f.click(c.button);
        // Each press yields exactly one information box.
        QCOMPARE(f.boxes.messages().size(), 1);
        QCOMPARE(f.boxes.messages().first().title, QStringLiteral("information"));
        QCOMPARE(f.boxes.messages().first().text, c.notice);
    }
    QVERIFY(f.instrument.requests().isEmpty());
    QVERIFY(languageAsked.isEmpty());
    QCOMPARE(actions, 0);
    QVERIFY(f.page->isGettingData());

    // Reads ask for the link first, writes for the download first.
    f.instrument.setOpen(false);
    // With the fake closed but the download still marked as running, read buttons report the
    // missing link.
    for (const char *button : {"pushButton_readConfigure", "pushButton_read"}) {
        f.boxes.clear();
        f.click(button);
        QCOMPARE(f.boxes.texts(), QStringList{"Please Connecting instrument!"});
    }
    // Write buttons check for the running download before the link, so they still report busy.
    for (const char *button : {"pushButton_writeConfigure", "pushButton_setup"}) {
        f.boxes.clear();
        f.click(button);
        QCOMPARE(f.boxes.texts(), QStringList{busy});
    }
    // Ends the endless download before the fixture is destroyed.
    f.page->closeThreadSlot();
}

void TestDownload::linkClosingEndsADownloadAtOnce()
{
    PageFixture f;
    fillStreams(f.instrument);
    f.instrument.streams[Temperature8].endless = true;
    f.connect(2101);
    f.click("pushButton_getData");
    // Two stream requests mean the power curve finished and the endless temperature stream is
    // being read.
    QTRY_COMPARE_WITH_TIMEOUT(streamRequests(f.instrument).size(), 2, kLongWait);
    // QPointer turns null once the thread object is deleted, which shows that closeThreadSlot
    // destroys the reader thread before returning.
    QPointer<QThread> thread = f.page->download()->readerThread();
    QVERIFY(thread);

    f.page->closeThreadSlot();
    QVERIFY(!f.page->isGettingData());
    QVERIFY(f.hidden("progressBar"));
    QVERIFY(f.hidden("label_readTime"));
    QVERIFY(!f.page->download()->timer(MeasurementRecord::Temperature)->isActive());
    QVERIFY(!f.page->download()->worker());
    QVERIFY(!thread);
    // The curve completed before the link went is still there until the indicator goes off.
    QCOMPARE(f.page->GetPowerData(), f.instrument.streams[Power].curve);
    f.instrument.setOpen(false);
    f.page->setLinkSign(false);
    // Dropping the link indicator clears the curves kept from the cancelled download.
    QVERIFY(f.page->GetPowerData().isEmpty());

    // The next instrument downloads normally.
    f.instrument.streams[Temperature8].endless = false;
    // Profile 5 chains UVA and temperature10.
    f.connect(2105);
    f.click("pushButton_getData");
    waitIdle(f);
    QCOMPARE(f.page->GetPowerAData(), f.instrument.streams[UVA].curve);
    QCOMPARE(f.page->GetTempData(), f.instrument.streams[Temperature10].curve);

    // Closing while the finish pause runs ends it too.
    f.page->setFinishPauseMs(60000);
    f.click("pushButton_getData");
    // The temperature curve arrives, then the 60-second finish pause keeps the download marked as
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->GetTempData().isEmpty(), kLongWait);
    QVERIFY(f.page->isGettingData());
    QVERIFY(!f.hidden("progressBar"));
    // disconnect() calls closeThreadSlot, which must end the pause at once.
    f.disconnect();
    QVERIFY(!f.page->isGettingData());
    QVERIFY(f.hidden("progressBar"));
}

void TestDownload::requestOrSummaryFailures()
{
    PageFixture f;
    fillStreams(f.instrument);
    f.connect(2101);
    // The summary reply carries a broken data checksum, so the download fails before any stream is
    // requested.
    f.instrument.summaryRead = FakeInstrument::Reply::BadDataChecksum;
    f.setText("lineEdit_UVEnergy", QStringLiteral("old"));
    f.click("pushButton_getData");
    QCOMPARE(f.boxes.texts(), QStringList{"Read instrument Error!"});
    QCOMPARE(f.boxes.messages().first().title, QStringLiteral("Warn"));
    // The failed read empties the field that was set to "old".
    QVERIFY(f.text("lineEdit_UVEnergy").isEmpty());
    QVERIFY(!f.page->isGettingData());
    QVERIFY(f.hidden("progressBar"));
    QVERIFY(streamRequests(f.instrument).isEmpty());

    // A stream request that is not written ends the chain without a word.
    f.boxes.clear();
    f.instrument.summaryRead = FakeInstrument::Reply::Normal;
    // write() now fails every stream request. The summary still succeeds and shows 10000, the
    // energy in the default singleSummary.
    f.instrument.streamWriteFails = true;
    f.click("pushButton_getData");
    QVERIFY(f.boxes.texts().isEmpty());
    QVERIFY(!f.page->isGettingData());
    QVERIFY(f.hidden("progressBar"));
    QCOMPARE(f.text("lineEdit_UVEnergy"), QStringLiteral("10000"));
}

// Before any download, each of the five buttons gives a notice and calls no action; after a
// profile 6 download they call their actions in order.
void TestDownload::curveReportAndSaveButtons()
{
    PageFixture f;
    fillStreams(f.instrument);
    QStringList called;
    PageActions pageActions;
    pageActions.openPowerCurve = [&](ProducePage *) { called << "power"; };
    pageActions.openTemperatureCurve = [&](ProducePage *) { called << "temperature"; };
    pageActions.saveUVPower = [&](ProducePage *) { called << "save power"; };
    pageActions.saveTemperature = [&](ProducePage *) { called << "save temperature"; };
    pageActions.printReport = [&](ProducePage *page) {
        called << "report " + page->reportTexts.uvaEnergyText + "/" + page->reportTexts.timeText;
    };
    f.page->setPageActions(pageActions);
    const char *const buttons[] = {"pushButton_UVPowerCurve", "pushButton_temperatureCurve",
                                   "pushButton_saveUVPower", "pushButton_saveTemperature",
                                   "pushButton_printReport"};
    for (const char *button : buttons)
        f.click(button);
    QCOMPARE(f.boxes.texts(), QStringList(5, QStringLiteral("please get data first!")));
    QVERIFY(called.isEmpty());

    f.boxes.clear();
    // Only bit 0 is set, so the chain requests just UVA and temperature10.
    f.instrument.fourConfig[0] = 0x01;
    f.connect(2106);
    f.w<QRadioButton>("radioButton_uWcm")->setChecked(true);
    f.click("pushButton_getData");
    waitIdle(f);
    for (const char *button : buttons)
        f.click(button);
    QVERIFY(f.boxes.texts().isEmpty());
    // "1000/12.3" comes from fourEnergy[0] shown in μW and from fourDuration 123.
    QCOMPARE(called, (QStringList{"power", "temperature", "save power", "save temperature",
                                  "report 1000/12.3"}));

    // The snapshot reflects the μW selection as unitId 0. The device name comes from the table row
    // for 2106, the serial from serialNumber 12345, and 25.1 from fourTemperature 251.
    const MeasurementSnapshot snap = f.page->snapshot();
    QCOMPARE(snap.uiIndex, 6);
    QCOMPARE(snap.unitId, 0);
    QCOMPARE(snap.uvaSamples, f.instrument.streams[UVA].curve);
    QCOMPARE(snap.field(QStringLiteral("lineEdit_UVAEnergy")), QStringLiteral("1000"));
    QCOMPARE(snap.field(QStringLiteral("lineEdit_deviceName")), QStringLiteral("Model-6"));
    QCOMPARE(snap.reportTexts.deviceNameText, QStringLiteral("Model-6"));
    QCOMPARE(snap.reportTexts.serialText, QStringLiteral("12345"));
    QCOMPARE(snap.reportTexts.maxTemperatureText, QStringLiteral("25.1"));

    // Once the link went, there is nothing left to report.
    f.page->setLinkSign(false);
    // With the link indicator off the curves are cleared, so the report button again says there is
    // no data.
    called.clear();
    f.click("pushButton_printReport");
    QCOMPARE(f.boxes.texts(), QStringList{"please get data first!"});
    QVERIFY(called.isEmpty());
}

WORKSPACE_TEST(TestDownload)
#include "tst_download.moc"
