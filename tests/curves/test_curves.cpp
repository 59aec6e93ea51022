/*
 * Drives the curve pages, the sample decoders and the page actions through QtTest, feeding each
 * page a measurement snapshot that the test can still change after the page is built. The decoders
 * are checked on raw byte arrays first. Then the same bytes go into snapshots and are read back as
 * the points, legend entries, axis ranges and labels the pages build for each model and unit.
 * Later cases send update, clear, wheel, drag and button clicks to pages that are shown. The last
 * case checks that the actions bring back a hidden page, and build a new one when the unit has
 * changed.
 */
#include "curveactions.h"
#include "curvegraph.h"
#include "curvesamples.h"
#include "producepage.h"
#include "tempcurvepage.h"
#include "uvpowercurvepage.h"

#include <qcustomplot.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Each value is cut to one byte, so samples are written byte by byte in the decoders' byte order:
// {0x64, 0} is the 16-bit sample 100 and {0xc8, 0} is 200.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

// Each value becomes four bytes, least significant first: 12345 (0x3039) becomes 0x39, 0x30, 0, 0,
// which is the layout the band decoder reads.
QByteArray uint32Samples(std::initializer_list<quint32> values)
{
    QByteArray result;
    for (quint32 v : values) {
        for (int b = 0; b < 4; ++b)
            result.append(char((v >> (8 * b)) & 0xff));
    }
    return result;
}

// A measurement the test can change after the page was built, as the page's data changes.
struct Measurement
{
    // The snapshot sits behind a shared pointer so that the provider's copy and the test point at
    // the same object; setting snap's fields after the page is built changes what the page reads
    // on its next update.
    std::shared_ptr<MeasurementSnapshot> snap = std::make_shared<MeasurementSnapshot>();
    // The returned function copies the snapshot as it is at the moment of each call.
    CurvePage::SnapshotProvider provider() const
    {
        auto s = snap;
        return [s] { return *s; };
    }
};

// Lists the graph's data as (key, value) points in the container's key order, ready to compare
// with expected lists.
QList<QPointF> pointsOf(const QCPGraph *graph)
{
    QList<QPointF> points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points.append(QPointF(it->key, it->value));
    return points;
}

// Gives false both when the graph has no legend item and when its item is hidden.
bool entryVisible(QCustomPlot *plot, int graph)
{
    QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(plot->graph(graph));
    return item && item->visible();
}

// Returns the union of the key ranges of all graphs that hold data, which is the range a full fit
// of the key axis is expected to give. Empty graphs report ok as false and are skipped; if no
// graph has data, the default-constructed range comes back.
QCPRange fittedKeys(QCustomPlot *plot)
{
    bool found = false;
    QCPRange all;
    for (int i = 0; i < plot->graphCount(); ++i) {
        bool ok = false;
        const QCPRange r = plot->graph(i)->getKeyRange(ok);
        if (ok)
            all = found ? QCPRange(qMin(all.lower, r.lower), qMax(all.upper, r.upper)) : r;
        found = found || ok;
    }
    return all;
}

// Computes the same union as fittedKeys, this time over the graphs' value ranges.
QCPRange fittedValues(QCustomPlot *plot)
{
    bool found = false;
    QCPRange all;
    for (int i = 0; i < plot->graphCount(); ++i) {
        bool ok = false;
        const QCPRange r = plot->graph(i)->getValueRange(ok);
        if (ok)
            all = found ? QCPRange(qMin(all.lower, r.lower), qMax(all.upper, r.upper)) : r;
        found = found || ok;
    }
    return all;
}

// Sends one wheel event at the widget's centre with a vertical angle delta, where Qt counts 120
// per notch, so 240 is two notches. In these cases a positive delta narrows the key range and a
// negative one widens it.
void wheel(QWidget *widget, int delta)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Sends a left-button press, a move to the midpoint, a move to the end and a release, so the
// widget sees the drag in two steps. The release carries no held buttons because none remain
// pressed after it.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

// Each slot is one test case; a slot ending in _data supplies the rows that QtTest feeds to the
// case of the same name.
class TestCurves : public QObject
{
    Q_OBJECT
private slots:
    void samplesDecode_data();
    void samplesDecode();
    void dashesAreCutAlongTheLine();
    void powerFormAndTexts();
    void temperatureForm();
    void graphsPerModel_data();
    void graphsPerModel();
    void unitLabel_data();
    void unitLabel();
    void singleChannelPoints_data();
    void singleChannelPoints();
    void bandUnits_data();
    void bandUnits();
    void uvaOnlyModelsPlotInMilliWatt_data();
    void uvaOnlyModelsPlotInMilliWatt();
    void emptyBandHidesOnlyItsLegendEntry();
    void legendBelowPlotForModel6();
    void temperaturePointsAreSigned();
    void noDataKeepsInitialRanges();
    void updateRereadsTheMeasurement();
    void clearRebuildsGraphsOnce();
    void autoSetAfterZoomFitsAllCurves();
    void dragAndZoomMoveTheView();
    void actionsReuseHiddenPages();
};

// The columns are the decoder to call, the raw bytes, an argument whose meaning depends on kind,
// and the expected values in order; with tenths, 100 and 200 become 10.0 and 20.0.
void TestCurves::samplesDecode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<int>("arg");
    QTest::addColumn<QList<double>>("values");

    QTest::newRow("single, whole units")
        << "single" << bytes({0x64, 0, 0xc8, 0}) << 0 << QList<double>{100, 200};
    QTest::newRow("single, tenths")
        << "single" << bytes({0x64, 0, 0xc8, 0}) << 1 << QList<double>{10.0, 20.0};
    // A trailing byte that does not complete a 16-bit sample is dropped.
    QTest::newRow("single, odd byte ignored")
        << "single" << bytes({0x64, 0, 0xc8, 0, 0x7f}) << 0 << QList<double>{100, 200};
    // 0xffff reads as 65535, so single-channel samples are unsigned.
    QTest::newRow("single, full range")
        << "single" << bytes({0xff, 0xff}) << 0 << QList<double>{65535};
    QTest::newRow("band unit 0") << "band" << uint32Samples({12345}) << 0 << QList<double>{12345};
    // 12345 in unit 1 gives 12.35, that is 12.345 rounded to two places; unit 2 gives 123.45
    // rounded to 123.5; unit 0 keeps the raw count.
    QTest::newRow("band unit 1") << "band" << uint32Samples({12345}) << 1 << QList<double>{12.35};
    QTest::newRow("band unit 2") << "band" << uint32Samples({12345}) << 2 << QList<double>{123.5};
    // 5, 14 and 15 are 0.005, 0.014 and 0.015 before rounding, so the expected 0.01, 0.01 and 0.02
    // show that halves round up.
    QTest::newRow("band unit 1, half rounds up")
        << "band" << uint32Samples({5, 14, 15}) << 1 << QList<double>{0.01, 0.01, 0.02};
    // With unit -1 there is still one point per sample, and each has the value 0.
    QTest::newRow("band no unit") << "band" << uint32Samples({12345}) << -1 << QList<double>{0};
    // 0xffffffff must not wrap: 4294967295 becomes 4294967.295, rounded to 4294967.3.
    QTest::newRow("band, largest sample")
        << "band" << uint32Samples({0xffffffffu}) << 1 << QList<double>{4294967.3};
    // The three bytes after the full sample are dropped, which leaves one point.
    QTest::newRow("band, partial sample ignored")
        << "band" << uint32Samples({7}) + bytes({1, 2, 3}) << 0 << QList<double>{7};
    // Temperature samples are signed 16-bit tenths: 0x00fb is 251, giving 25.1, and 0xff9c is
    // -100, giving -10.0.
    QTest::newRow("temperature") << "temp" << bytes({0xfb, 0, 0x9c, 0xff}) << 0
                                 << QList<double>{25.1, -10.0};
    // 0x8000 and 0x7fff are the signed extremes -32768 and 32767, giving -3276.8 and 3276.7.
    QTest::newRow("temperature, extremes")
        << "temp" << bytes({0x00, 0x80, 0xff, 0x7f}) << 0 << QList<double>{-3276.8, 3276.7};
    QTest::newRow("temperature, odd byte ignored")
        << "temp" << bytes({0xfb, 0, 0x9c}) << 0 << QList<double>{25.1};
}

// Keys must be the sample indices 0, 1, 2 and so on. For single, an arg of 1 asks for tenths; for
// band, arg is the unit; for temperature, arg is not used.
void TestCurves::samplesDecode()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, samples);
    QFETCH(int, arg);
    QFETCH(QList<double>, values);

    CurvePoints points;
    if (kind == "single")
        points = CurveSamples::singleChannel(samples, arg == 1);
    else if (kind == "band")
        points = CurveSamples::band(samples, arg);
    else
        points = CurveSamples::temperature(samples);
    // Sizes are compared first so that the at() calls in the loop stay in range.
    QCOMPARE(points.values.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(points.keys.at(i), double(i));
        QCOMPARE(points.values.at(i), values.at(i));
    }
}

void TestCurves::dashesAreCutAlongTheLine()
{
    const double nan = qQNaN();
    // A dashed pen of width 2: dashes of 8 pixels, gaps of 4, carried on across corners.
    const QVector<QPointF> line{{0, 0}, {10, 0}, {10, 14}};
    // At width 2 the dash pattern is scaled to pixels. In the first case a dash covers x 0..8 and
    // the gap runs 8..10, then carries on 2 pixels down the second segment; the next dash covers y
    // 2..10, and the gap 10..14 ends the line. In the dotted case the last dot, 12..14, is cut at
    // the line's end, 13.
    QCOMPARE(CurveGraph::dashedSegments(line, QPen(Qt::red, 2, Qt::DashLine)),
             (QVector<QLineF>{{0, 0, 8, 0}, {10, 2, 10, 10}}));
    // Dots of 2 pixels and gaps of 4.
    QCOMPARE(CurveGraph::dashedSegments({{0, 0}, {13, 0}}, QPen(Qt::green, 2, Qt::DotLine)),
             (QVector<QLineF>{{0, 0, 2, 0}, {6, 0, 8, 0}, {12, 0, 13, 0}}));
    // A solid pen keeps every segment; a point that is not a number breaks the line.
    QCOMPARE(CurveGraph::dashedSegments({{0, 0}, {1, 1}, {2, nan}, {3, 3}, {4, 4}},
                                        QPen(Qt::black, 2, Qt::SolidLine)),
             (QVector<QLineF>{{0, 0, 1, 1}, {3, 3, 4, 4}}));
}

// Checks the power page's form: its names, title and size, the widgets found by object name, their
// grid cells and its own slot list.
void TestCurves::powerFormAndTexts()
{
    Measurement m;
    // The arguments are model 6 and unit 1, no parent and default window flags, then the snapshot
    // provider.
    UVPowerCurvePage page(6, 1, nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(page.objectName(), QStringLiteral("UVPowerCurvePage"));
    QCOMPARE(page.windowTitle(), QStringLiteral("UV Power Curve"));
    QCOMPARE(page.size(), QSize(1220, 673));

    auto *grid = page.findChild<QGridLayout *>("gridLayout_uvPowerCurvePage");
    QVERIFY(grid);
    auto *label = page.findChild<QLabel *>("label_yAxis");
    auto *plot = page.findChild<QCustomPlot *>("customPlot");
    auto *group = page.findChild<QGroupBox *>("groupBox");
    auto *button = page.findChild<QPushButton *>("autosetBtn");
    QVERIFY(label && plot && group && button);
    QCOMPARE(label->textFormat(), Qt::RichText);
    QCOMPARE(group->title(), QStringLiteral("Coordinate Axis Set"));
    QCOMPARE(group->maximumWidth(), 200);
    QCOMPARE(button->text(), QStringLiteral("Auto Set"));
    QVERIFY(group->findChild<QGridLayout *>("gridLayout"));
    // The button is looked up again inside the group to show that it is the group's child and not
    // only the page's.
    QCOMPARE(group->findChild<QPushButton *>("autosetBtn"), button);

    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    // The label sits at row 0 across both columns, the plot covers rows 1 and 2 of column 0, and
    // the axis group sits at row 1 of column 1.
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 2}));
    grid->getItemPosition(grid->indexOf(plot), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 2, 1}));
    grid->getItemPosition(grid->indexOf(group), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 1, 1, 1}));

    // The slots other code reaches by name, in this order.
    const QMetaObject *meta = page.metaObject();
    QStringList slotNames;
    // Starting at methodOffset lists only the methods the page class declares itself, not
    // inherited ones. The comparison depends on order, and the names follow the
    // on_<object>_<signal> pattern that Qt's connectSlotsByName matches.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        slotNames.append(QString::fromLatin1(meta->method(i).methodSignature()));
    QCOMPARE(slotNames, QStringList({"on_btnUpdateCurve_clicked()", "on_btnClearCurve_clicked()",
                                     "autoset_yaxis()"}));
}

void TestCurves::temperatureForm()
{
    Measurement m;
    TempCurvePage page(nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(page.objectName(), QStringLiteral("TempCurvePage"));
    QCOMPARE(page.windowTitle(), QStringLiteral("Temperature Curve"));
    QCOMPARE(page.size(), QSize(1223, 678));
    QVERIFY(page.findChild<QGridLayout *>("gridLayout_tempCurvePage"));
    // U+2103 is the degree Celsius sign.
    QCOMPARE(page.findChild<QLabel *>("label_yAxis")->text(), QString::fromUtf8("\u2103"));
    auto *group = page.findChild<QGroupBox *>("groupBox");
    QCOMPARE(group->title(), QStringLiteral("Coordinate Axis Set"));
    QCOMPARE(group->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(group->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(page.findChild<QPushButton *>("autosetBtn")->text(), QStringLiteral("Auto Set"));

    QCustomPlot *plot = page.plot();
    QCOMPARE(plot->graphCount(), 1);
    // A width of 0 is Qt's cosmetic pen, one pixel wide at any scale.
    QCOMPARE(plot->graph(0)->pen(), QPen(Qt::blue, 0));
    QVERIFY(!plot->legend->visible());
}

// Models 0 to 3 have one UV graph, models 4 and 5 have four graphs starting with UV, model 6 has
// four starting with UVA, and numbers outside 0 to 6 have none; only model 6 shows the legend.
void TestCurves::graphsPerModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("legend");

    const QStringList one{"UV"};
    for (int model = 0; model <= 3; ++model)
        QTest::addRow("model %d", model) << model << one << false;
    QTest::newRow("model 4") << 4 << QStringList{"UV", "UVB", "UVC", "UVV"} << false;
    QTest::newRow("model 5") << 5 << QStringList{"UV", "UVB", "UVC", "UVV"} << false;
    QTest::newRow("model 6") << 6 << QStringList{"UVA", "UVB", "UVC", "UVV"} << true;
    QTest::newRow("model 7") << 7 << QStringList{} << false;
    QTest::newRow("model -1") << -1 << QStringList{} << false;
}

void TestCurves::graphsPerModel()
{
    QFETCH(int, model);
    QFETCH(QStringList, names);
    QFETCH(bool, legend);

    Measurement m;
    // A UVA sample is present, so the graph counts are checked with data loaded and not only on an
    // empty page.
    m.snap->uvaSamples = uint32Samples({1000});
    UVPowerCurvePage page(model, 1, nullptr, Qt::WindowFlags(), m.provider());
    QCustomPlot *plot = page.plot();
    QCOMPARE(plot->graphCount(), names.size());
    // Pens are matched by index, so the order of the graphs is part of what is checked.
    const QList<QPen> pens{QPen(Qt::black, 2, Qt::SolidLine), QPen(Qt::red, 2, Qt::DashLine),
                           QPen(Qt::green, 2, Qt::DotLine), QPen(Qt::blue, 2, Qt::DashDotLine)};
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(plot->graph(i)->name(), names.at(i));
        QCOMPARE(plot->graph(i)->pen(), pens.at(i));
        QCOMPARE(plot->graph(i)->keyAxis(), plot->xAxis);
        QCOMPARE(plot->graph(i)->valueAxis(), plot->yAxis);
    }
    QCOMPARE(plot->legend->visible(), legend);
}

void TestCurves::unitLabel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("label");

    const QString milli = "mW/cm<sup>2</sup>";
    // Models 0 to 5 show mW/cm² for every unit, including -1. Model 6 maps units 0, 1 and 2 to
    // µW/cm², mW/cm² and W/m². Model 6 with no unit, or an unknown model, gives an empty label.
    for (int model = 0; model <= 5; ++model) {
        for (int unit = -1; unit <= 2; ++unit)
            QTest::addRow("model %d unit %d", model, unit) << model << unit << milli;
    }
    QTest::newRow("model 6 unit 0") << 6 << 0 << QString::fromUtf8("\u03bcW/cm<sup>2</sup>");
    QTest::newRow("model 6 unit 1") << 6 << 1 << milli;
    QTest::newRow("model 6 unit 2") << 6 << 2 << QStringLiteral("W/m<sup>2</sup>");
    QTest::newRow("model 6 no unit") << 6 << -1 << QString();
    QTest::newRow("model 9") << 9 << 1 << QString();
}

void TestCurves::unitLabel()
{
    QFETCH(int, model);
    QFETCH(int, unit);
    QFETCH(QString, label);
    Measurement m;
    UVPowerCurvePage page(model, unit, nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(page.findChild<QLabel *>("label_yAxis")->text(), label);
}

void TestCurves::singleChannelPoints_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("oneDecimal");
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<QList<QPointF>>("points");

    // On model 1 the bytes read as 100 and 200; model 0 with oneDecimal set shows them as 10.0 and
    // 20.0, and the trailing 0x2c is dropped.
    QTest::newRow("model 1") << 1 << false << bytes({0x64, 0x00, 0xc8, 0x00})
                             << QList<QPointF>{{0, 100}, {1, 200}};
    QTest::newRow("model 0") << 0 << true << bytes({0x64, 0x00, 0xc8, 0x00})
                             << QList<QPointF>{{0, 10.0}, {1, 20.0}};
    QTest::newRow("odd byte") << 1 << false << bytes({0x64, 0x00, 0xc8, 0x00, 0x2c})
                              << QList<QPointF>{{0, 100}, {1, 200}};
}

void TestCurves::singleChannelPoints()
{
    QFETCH(int, model);
    QFETCH(bool, oneDecimal);
    QFETCH(QByteArray, samples);
    QFETCH(QList<QPointF>, points);

    Measurement m;
    // The single-channel models read powerSamples and take their tenths flag from the snapshot.
    m.snap->powerSamples = samples;
    m.snap->oneDecimal = oneDecimal;
    UVPowerCurvePage page(model, 1, nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(pointsOf(page.plot()->graph(0)), points);
    // The first drawing fits the axes to the data.
    QCOMPARE(page.plot()->xAxis->range().lower, points.first().x());
    QCOMPARE(page.plot()->xAxis->range().upper, points.last().x());
}

void TestCurves::bandUnits_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("value");
    // The same raw count of 12345 gives the values traced in samplesDecode_data.
    QTest::newRow("unit 0") << 0 << 12345.0;
    QTest::newRow("unit 1") << 1 << 12.35;
    QTest::newRow("unit 2") << 2 << 123.5;
    QTest::newRow("no unit") << -1 << 0.0;
}

void TestCurves::bandUnits()
{
    QFETCH(int, unit);
    QFETCH(double, value);
    Measurement m;
    // UVA has two samples and UVB one, which shows that each band keeps its own length.
    m.snap->uvaSamples = uint32Samples({12345, 12345});
    m.snap->uvbSamples = uint32Samples({12345});
    UVPowerCurvePage page(6, unit, nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(pointsOf(page.plot()->graph(0)), (QList<QPointF>{{0, value}, {1, value}}));
    QCOMPARE(pointsOf(page.plot()->graph(1)), (QList<QPointF>{{0, value}}));
}

void TestCurves::uvaOnlyModelsPlotInMilliWatt_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("unit");
    for (int model : {4, 5}) {
        for (int unit = -1; unit <= 2; ++unit)
            QTest::addRow("model %d unit %d", model, unit) << model << unit;
    }
}

void TestCurves::uvaOnlyModelsPlotInMilliWatt()
{
    QFETCH(int, model);
    QFETCH(int, unit);
    Measurement m;
    // 12345 and 2600 become 12.345 and 2.6, divided by 1000 without the two-place rounding that
    // unit 1 gives on model 6.
    m.snap->uvaSamples = uint32Samples({12345, 2600});
    UVPowerCurvePage page(model, unit, nullptr, Qt::WindowFlags(), m.provider());
    // The axis says mW/cm², and so do the values, whatever unit button is checked.
    QCOMPARE(page.findChild<QLabel *>("label_yAxis")->text(), QStringLiteral("mW/cm<sup>2</sup>"));
    QCOMPARE(page.plot()->graph(0)->name(), QStringLiteral("UV"));
    QCOMPARE(pointsOf(page.plot()->graph(0)), (QList<QPointF>{{0, 12.345}, {1, 2.6}}));
}

void TestCurves::emptyBandHidesOnlyItsLegendEntry()
{
    Measurement m;
    m.snap->uvaSamples = uint32Samples({1000, 2000});
    m.snap->uvbSamples = uint32Samples({3000, 4000});
    m.snap->uvvSamples = uint32Samples({5000, 6000});
    // UVC has no samples, so its graph stays empty; only its legend entry hides, while the legend
    // and the other entries stay shown.
    UVPowerCurvePage page(6, 1, nullptr, Qt::WindowFlags(), m.provider());
    QCustomPlot *plot = page.plot();
    QVERIFY(plot->legend->visible());
    QVERIFY(entryVisible(plot, 0));
    QVERIFY(entryVisible(plot, 1));
    QVERIFY(!entryVisible(plot, 2));
    QVERIFY(entryVisible(plot, 3));
    // At unit 1, 1000 and 2000 read as 1.0 and 2.0.
    QCOMPARE(pointsOf(plot->graph(0)), (QList<QPointF>{{0, 1.0}, {1, 2.0}}));
    QCOMPARE(pointsOf(plot->graph(1)), (QList<QPointF>{{0, 3.0}, {1, 4.0}}));
    QCOMPARE(plot->graph(2)->dataCount(), 0);
    QCOMPARE(pointsOf(plot->graph(3)), (QList<QPointF>{{0, 5.0}, {1, 6.0}}));

    // UVC arrives with the next update: its entry comes back.
    m.snap->uvcSamples = uint32Samples({7000});
    // Calling the update slot directly makes the page read the provider again.
    page.on_btnUpdateCurve_clicked();
    QVERIFY(entryVisible(plot, 2));
    QCOMPARE(pointsOf(plot->graph(2)), (QList<QPointF>{{0, 7.0}}));
}

void TestCurves::legendBelowPlotForModel6()
{
    Measurement m;
    m.snap->uvaSamples = uint32Samples({1000});
    // Model 6 puts the legend in a second layout row below the axis rectangle; the legend fills
    // columns first, has no border and has 200-pixel side margins.
    UVPowerCurvePage page(6, 1, nullptr, Qt::WindowFlags(), m.provider());
    QCustomPlot *plot = page.plot();
    QCPLayoutGrid *layout = plot->plotLayout();
    QCOMPARE(layout->element(0, 0), plot->axisRect());
    QCOMPARE(layout->element(1, 0), plot->legend);
    QCOMPARE(plot->legend->fillOrder(), QCPLayoutGrid::foColumnsFirst);
    QCOMPARE(plot->legend->borderPen().style(), Qt::NoPen);
    QCOMPARE(plot->legend->minimumMargins(), QMargins(200, 0, 200, 0));
    // A stretch factor of 0.001 gives almost all spare height to the other row, so the legend row
    // stays at its minimum.
    QCOMPARE(layout->rowStretchFactors().at(1), 0.001);
    // Entries side by side: one row, four columns.
    QCOMPARE(plot->legend->rowCount(), 1);
    QCOMPARE(plot->legend->columnCount(), 4);

    // The other models keep the legend hidden inside the axis rectangle.
    UVPowerCurvePage single(1, 1, nullptr, Qt::WindowFlags(), m.provider());
    // A single layout element means that no legend row was added.
    QCOMPARE(single.plot()->plotLayout()->elementCount(), 1);
    QVERIFY(!single.plot()->legend->visible());
}

void TestCurves::temperaturePointsAreSigned()
{
    Measurement m;
    // 0xfb, 0x00 gives 25.1 and 0x9c, 0xff gives -10.0, and the lone 0x01 is dropped; the value
    // axis is then fitted to exactly these extremes.
    m.snap->temperatureSamples = bytes({0xfb, 0x00, 0x9c, 0xff, 0x01});
    TempCurvePage page(nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(pointsOf(page.plot()->graph(0)), (QList<QPointF>{{0, 25.1}, {1, -10.0}}));
    QCOMPARE(page.plot()->yAxis->range().lower, -10.0);
    QCOMPARE(page.plot()->yAxis->range().upper, 25.1);
}

void TestCurves::noDataKeepsInitialRanges()
{
    Measurement m;
    // With an empty snapshot the page keeps its initial axis ranges, and all four model-6 graphs
    // stay empty.
    UVPowerCurvePage power(6, 1, nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(power.plot()->xAxis->range(), QCPRange(1, 61440));
    QCOMPARE(power.plot()->yAxis->range(), QCPRange(0, 600));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(power.plot()->graph(i)->dataCount(), 0);

    TempCurvePage temperature(nullptr, Qt::WindowFlags(), m.provider());
    QCOMPARE(temperature.plot()->xAxis->range(), QCPRange(1, 3840));
    QCOMPARE(temperature.plot()->yAxis->range(), QCPRange(0, 600));
    QCOMPARE(temperature.plot()->graph(0)->dataCount(), 0);

    // A parent that is not the measurement page gives an empty measurement, not a crash.
    QWidget parent;
    // Here the provider argument is left out.
    UVPowerCurvePage orphan(1, 1, &parent);
    QCOMPARE(orphan.plot()->graph(0)->dataCount(), 0);
}

void TestCurves::updateRereadsTheMeasurement()
{
    Measurement m;
    // On model 1 these bytes are samples 1 and 2, and 10, 0 is 1.0 °C.
    m.snap->powerSamples = bytes({1, 0, 2, 0});
    m.snap->temperatureSamples = bytes({10, 0});
    UVPowerCurvePage power(1, 1, nullptr, Qt::WindowFlags(), m.provider());
    TempCurvePage temperature(nullptr, Qt::WindowFlags(), m.provider());

    m.snap->powerSamples = bytes({5, 0, 6, 0, 7, 0});
    m.snap->temperatureSamples = bytes({20, 0, 30, 0});
    // Nothing changes until the page is told to update.
    QCOMPARE(power.plot()->graph(0)->dataCount(), 2);
    power.on_btnUpdateCurve_clicked();
    temperature.on_btnUpdateCurve_clicked();
    QCOMPARE(pointsOf(power.plot()->graph(0)), (QList<QPointF>{{0, 5}, {1, 6}, {2, 7}}));
    // 20, 0 and 30, 0 are 2.0 and 3.0 °C, and the power key axis is refitted to 0..2 for three
    // samples.
    QCOMPARE(pointsOf(temperature.plot()->graph(0)), (QList<QPointF>{{0, 2.0}, {1, 3.0}}));
    QCOMPARE(power.plot()->xAxis->range(), QCPRange(0, 2));

    // An emptied single-channel array leaves the curve as it was, as no band replaces it.
    m.snap->powerSamples.clear();
    power.on_btnUpdateCurve_clicked();
    // Still three points, from the previous update.
    QCOMPARE(power.plot()->graph(0)->dataCount(), 3);
    // The temperature curve, though, follows an empty array.
    m.snap->temperatureSamples.clear();
    temperature.on_btnUpdateCurve_clicked();
    QCOMPARE(temperature.plot()->graph(0)->dataCount(), 0);
}

void TestCurves::clearRebuildsGraphsOnce()
{
    Measurement m;
    m.snap->uvaSamples = uint32Samples({1000, 2000});
    // Clearing must rebuild the model-6 graphs exactly once: afterwards there are four graphs and
    // four legend items, and the legend is still the second of two layout elements.
    UVPowerCurvePage page(6, 1, nullptr, Qt::WindowFlags(), m.provider());
    QCustomPlot *plot = page.plot();

    m.snap->uvaSamples = uint32Samples({3000});
    // Any warning logged from here on fails the test, so clearing must not raise Qt warnings.
    QTest::failOnWarning(QRegularExpression(".*"));
    page.on_btnClearCurve_clicked();
    QCOMPARE(plot->graphCount(), 4);
    // Clearing also reads the snapshot again: 3000 at unit 1 is 3.0.
    QCOMPARE(pointsOf(plot->graph(0)), (QList<QPointF>{{0, 3.0}}));
    QCOMPARE(plot->legend->itemCount(), 4);
    QCOMPARE(plot->plotLayout()->element(1, 0), plot->legend);
    QCOMPARE(plot->plotLayout()->elementCount(), 2);

    m.snap->temperatureSamples = bytes({1, 0});
    TempCurvePage temperature(nullptr, Qt::WindowFlags(), m.provider());
    m.snap->temperatureSamples = bytes({2, 0, 3, 0});
    temperature.on_btnClearCurve_clicked();
    QCOMPARE(temperature.plot()->graphCount(), 1);
    // 2, 0 and 3, 0 are 0.2 and 0.3 °C.
    QCOMPARE(pointsOf(temperature.plot()->graph(0)), (QList<QPointF>{{0, 0.2}, {1, 0.3}}));
}

void TestCurves::autoSetAfterZoomFitsAllCurves()
{
    Measurement m;
    // At unit 1, UVA reads 1.0, 5.0, 2.0 and 0.8, UVB reads 0.1 and 9.0, and UVV runs from 0.3 to
    // 12.0. UVV's six samples set keys 0..5, UVB's 0.1 is the minimum and UVV's 12.0 is the
    // maximum.
    m.snap->uvaSamples = uint32Samples({1000, 5000, 2000, 800});
    m.snap->uvbSamples = uint32Samples({100, 9000});
    m.snap->uvvSamples = uint32Samples({300, 400, 500, 600, 700, 12000});
    UVPowerCurvePage page(6, 1, nullptr, Qt::WindowFlags(), m.provider());
    // The page is shown and exposed so that the plot has a real size for the wheel position and
    // the pixel mapping.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCustomPlot *plot = page.plot();
    const QCPRange keys = fittedKeys(plot);
    const QCPRange values = fittedValues(plot);
    QCOMPARE(keys, QCPRange(0, 5));
    QCOMPARE(values, QCPRange(0.1, 12.0));
    QCOMPARE(plot->xAxis->range(), keys);
    QCOMPARE(plot->yAxis->range(), values);

    // Two notches zoom the key axis in; the Auto Set click must then bring back the fitted ranges
    // over all curves.
    wheel(plot, 240);
    QVERIFY(plot->xAxis->range().size() < keys.size());
    QTest::mouseClick(page.findChild<QPushButton *>("autosetBtn"), Qt::LeftButton);
    QCOMPARE(plot->xAxis->range(), keys);
    QCOMPARE(plot->yAxis->range(), values);

    // The samples are -10.0, 25.1 and 1.6, so the keys are 0..2 and the values run from -10.0 to
    // 25.1.
    m.snap->temperatureSamples = bytes({0x9c, 0xff, 0xfb, 0x00, 0x10, 0x00});
    TempCurvePage temperature(nullptr, Qt::WindowFlags(), m.provider());
    temperature.show();
    QVERIFY(QTest::qWaitForWindowExposed(&temperature));
    // Zooming out widens the key range beyond 0..2 before Auto Set refits it.
    wheel(temperature.plot(), -480);
    QVERIFY(temperature.plot()->xAxis->range().size() > 2);
    QTest::mouseClick(temperature.findChild<QPushButton *>("autosetBtn"), Qt::LeftButton);
    QCOMPARE(temperature.plot()->xAxis->range(), QCPRange(0, 2));
    QCOMPARE(temperature.plot()->yAxis->range(), QCPRange(-10.0, 25.1));
}

void TestCurves::dragAndZoomMoveTheView()
{
    Measurement m;
    // The samples are 10, 50, 20 and 40 on model 1.
    m.snap->powerSamples = bytes({10, 0, 50, 0, 20, 0, 40, 0});
    UVPowerCurvePage page(1, 1, nullptr, Qt::WindowFlags(), m.provider());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCustomPlot *plot = page.plot();
    QVERIFY(plot->interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(plot->interactions().testFlag(QCP::iRangeZoom));
    QVERIFY(plot->interactions().testFlag(QCP::iSelectPlottables));

    const QCPRange keys = plot->xAxis->range();
    const QPoint centre = plot->axisRect()->rect().center();
    // Dragging 100 pixels left and 40 down moves the key range towards higher keys and keeps its
    // width.
    drag(plot, centre, centre + QPoint(-100, 40));
    QVERIFY(plot->xAxis->range().lower > keys.lower);
    QCOMPARE(plot->xAxis->range().size(), keys.size());

    // A click on the curve selects it.
    page.autoset_yaxis();
    // Key 2 holds the sample 20, so this pixel lies on the curve once the axes have been reset.
    const QPoint onCurve(int(plot->xAxis->coordToPixel(2)), int(plot->yAxis->coordToPixel(20)));
    QVERIFY(!plot->graph(0)->selected());
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, onCurve);
    QVERIFY(plot->graph(0)->selected());
}

void TestCurves::actionsReuseHiddenPages()
{
    Measurement m;
    // The snapshot's uiIndex and unitId become the model and unit of the pages the action builds.
    m.snap->uiIndex = 6;
    m.snap->unitId = 1;
    m.snap->uvaSamples = uint32Samples({1000});
    m.snap->temperatureSamples = bytes({1, 0});
    QWidget parent;

    // QPointer turns null if the page is deleted, which the later checks rely on.
    QPointer<UVPowerCurvePage> first = CurveActions::showPowerCurve(&parent, m.provider());
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->parent(), &parent);
    QCOMPARE(first->model(), 6);
    QCOMPARE(first->unit(), 1);

    // A second request while the first is on screen opens another page beside it.
    QPointer<UVPowerCurvePage> second = CurveActions::showPowerCurve(&parent, m.provider());
    QVERIFY(second && second != first && first->isVisible());

    // Closing hides a page; the next request brings it back with the data of that moment.
    second->close();
    // The pointer is still set and the page is hidden: closing did not delete it.
    QVERIFY(second && second->isHidden());
    m.snap->uvaSamples = uint32Samples({1000, 3000});
    // The page that comes back is refreshed from the provider, where 1000 and 3000 read as 1.0 and
    // 3.0.
    QCOMPARE(CurveActions::showPowerCurve(&parent, m.provider()), second.data());
    QVERIFY(second->isVisible());
    QCOMPARE(pointsOf(second->plot()->graph(0)), (QList<QPointF>{{0, 1.0}, {1, 3.0}}));

    // A hidden page of another unit is not reused: a new one is built and the stale one goes.
    second->close();
    m.snap->unitId = 2;
    QPointer<UVPowerCurvePage> third = CurveActions::showPowerCurve(&parent, m.provider());
    QVERIFY(third != second);
    QCOMPARE(third->unit(), 2);
    // The check runs the event loop until the stale page is gone, since its deletion need not
    // happen at once; the visible first page must survive.
    QTRY_VERIFY(second.isNull());
    QVERIFY(first);

    QPointer<TempCurvePage> temperature = CurveActions::showTemperatureCurve(&parent, m.provider());
    temperature->close();
    m.snap->temperatureSamples = bytes({5, 0, 6, 0});
    // The temperature action brings back its hidden page in the same way and reads the two new
    // samples.
    QCOMPARE(CurveActions::showTemperatureCurve(&parent, m.provider()), temperature.data());
    QCOMPARE(temperature->plot()->graph(0)->dataCount(), 2);

    // The functions the application installs build their pages as children of the page.
    ProducePage page;
    // These calls take no provider; each builds one page of its kind as a child of page, and the
    // temperature page is shown.
    CurveActions::openPowerCurve(&page);
    CurveActions::openTemperatureCurve(&page);
    QCOMPARE(page.findChildren<UVPowerCurvePage *>().size(), 1);
    QCOMPARE(page.findChildren<TempCurvePage *>().size(), 1);
    QVERIFY(page.findChild<TempCurvePage *>()->isVisible());
}

QTEST_MAIN(TestCurves)
#include "test_curves.moc"
