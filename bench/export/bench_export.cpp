// Saving a profile-6 measurement of four bands × 35,000 samples: the whole save (layout, engine,
// progress dialog, commit) against libxlsxwriter alone writing the same cells, and how the GUI
// fares meanwhile (event-loop gaps, progress steps, a cancel delivered by the event loop).
#include "excelengineodbc.h"
#include "exportactions.h"
#include "exportgrid.h"
#include "measurementsnapshot.h"
#include "messagehelper.h"
#include "sheetlayout.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <QtMath>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each band is a curve of this many samples at four bytes each, which gives 140,000 bytes per
// band.
constexpr int Samples = 35000;
// With five runs, median() returns the third-smallest time.
constexpr int Repeats = 5;

// A pass under a row of lamps: a few peaks per band, in μW/cm².
QByteArray bandCurve(double scale, double phase)
{
    QByteArray bytes;
    bytes.reserve(Samples * 4);
    for (int i = 0; i < Samples; ++i) {
        // x runs from 0 up to just under 1. The lamp centres are 0.15, 0.38, 0.61 and 0.84 plus
        // the phase, and the heights fall from 1.0 to 0.55 in steps of 0.15.
        const double x = double(i) / Samples;
        double v = 0;
        for (int lamp = 0; lamp < 4; ++lamp) {
            const double centre = 0.15 + 0.23 * lamp + phase;
            // Each peak has a width of 0.03. The next lamp lies 0.23 away, about 7.7 widths, so
            // its share at a centre is about exp(-59) and v there is close to that lamp's height.
            v += (1.0 - 0.15 * lamp) * qExp(-qPow((x - centre) / 0.03, 2));
        }
        char raw[4];
        // v is never negative and stays near 1 at most, so v * scale fits in 32 bits. For example,
        // 2,400,000 at the first peak is truncated toward zero and stored as four little-endian
        // bytes.
        qToLittleEndian(quint32(v * scale), raw);
        bytes.append(raw, 4);
    }
    return bytes;
}

MeasurementSnapshot measurement()
{
    MeasurementSnapshot snapshot;
    snapshot.uiIndex = 6;
    snapshot.unitId = 1; // mW/cm², two decimals: the longest texts
    // The small phase steps shift each band's peaks a little, so the four curves are not copies of
    // one another.
    snapshot.uvaSamples = bandCurve(2400000, 0.0);
    snapshot.uvbSamples = bandCurve(800000, 0.01);
    snapshot.uvcSamples = bandCurve(150000, 0.02);
    snapshot.uvvSamples = bandCurve(1900000, 0.015);
    return snapshot;
}

double median(std::vector<double> values)
{
    // The vector is passed by value, so sorting leaves the caller's vector alone. Callers pass
    // Repeats values, never an empty vector.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// libxlsxwriter on its own: the same texts, already formatted, straight into the library.
double libraryAlone(const ExportGrid &grid, const QString &path, bool constantMemory)
{
    // The texts are converted to UTF-8 before the timer starts, so only the library's own work is
    // measured. The header row comes first, then the data rows in order.
    std::vector<QByteArray> cells;
    cells.reserve(size_t(grid.rowCount() + 1) * grid.columnCount());
    for (int c = 0; c < grid.columnCount(); ++c)
        cells.push_back(grid.headerText(c).toUtf8());
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c)
            cells.push_back(grid.cell(r, c).toUtf8());
    }
    QElapsedTimer timer;
    timer.start();
    // Zero-initialising the options leaves every other option at its default. In constant-memory
    // mode the library writes each row out as it goes, which needs rows in ascending order, as the
    // loop below writes them.
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
    size_t k = 0;
    // r runs to rowCount inclusive: row 0 holds the headers and rows 1 to rowCount hold the data,
    // while k walks the cells in the order they were filled.
    for (int r = 0; r <= grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[k++].constData(),
                                   nullptr);
    }
    // A failed close is reported, but the elapsed time is still returned.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        std::fprintf(stderr, "libxlsxwriter failed\n");
    return timer.nsecsElapsed() / 1e6;
}

// Watches the GUI while a save runs: how long the event loop went without a turn, how often the
// progress bar moved, and optionally presses cancel from a timer as a user would.
class GuiProbe : public QObject
{
public:
    GuiProbe()
    {
        // An application-wide filter is needed to see the Show event of a progress dialog that the
        // save creates.
        qApp->installEventFilter(this);
        // The timer fires every 2 ms while the event loop runs, so a gap well above 2 ms means the
        // save held the loop that long.
        connect(&m_tick, &QTimer::timeout, this, [this]() {
            const qint64 now = m_clock.nsecsElapsed();
            m_maxGapNs = qMax(m_maxGapNs, now - m_lastTickNs);
            m_lastTickNs = now;
            ++m_ticks;
        });
        m_tick.start(2);
        m_clock.start();
        // With a zero baseline, the first gap is measured from construction.
        m_lastTickNs = 0;
    }
    ~GuiProbe() override { qApp->removeEventFilter(this); }

    // Presses cancel once the bar has passed the given row: posted like a click, so it arrives
    // only when the save lets the event loop run.
    void cancelAtRow(int row) { m_cancelRow = row; }
    // The stretch from the last tick to the save's return also counts as a gap, so a save that
    // never yields shows its full length.
    void finish()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_maxGapNs = qMax(m_maxGapNs, now - m_lastTickNs);
        m_endNs = now;
    }

    double maxGapMs() const { return m_maxGapNs / 1e6; }
    int ticks() const { return m_ticks; }
    int barSteps() const { return m_barSteps; }
    int cancelValue() const { return m_cancelValue; }
    int lastValue() const { return m_lastValue; }
    // If cancel never fired, m_cancelAtNs stays 0 and the result is the probe's whole lifetime.
    double cancelToReturnMs() const { return (m_endNs - m_cancelAtNs) / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Each progress dialog that is shown gets its bar's value changes counted.
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
                m_dialog = dialog;
                if (auto *bar = dialog->findChild<QProgressBar *>())
                    connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
                        ++m_barSteps;
                        // The cancel fires at most once, and only after cancelAtRow set a row, at
                        // the first bar value at or past that row.
                        if (m_cancelRow >= 0 && m_cancelValue < 0 && value >= m_cancelRow) {
                            m_cancelValue = value;
                            m_cancelAtNs = m_clock.nsecsElapsed();
                            // A zero-delay single shot queues the cancel for the next turn of the
                            // event loop rather than running it inside the value change. With
                            // m_dialog as the context, the call is dropped if the dialog is gone
                            // first.
                            QTimer::singleShot(0, m_dialog, [this]() {
                                m_lastValue = m_dialog->value(); // the row it stops before
                                m_dialog->cancel();
                            });
                        }
                    });
            }
        }
        // The filter only watches and never consumes an event.
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    qint64 m_maxGapNs = 0;
    qint64 m_cancelAtNs = 0;
    qint64 m_endNs = 0;
    int m_ticks = 0;
    int m_barSteps = 0;
    int m_cancelRow = -1;
    int m_cancelValue = -1;
    int m_lastValue = -1;
    QProgressDialog *m_dialog = nullptr;
};

struct SaveRun
{
    double ms = 0;
    double maxGapMs = 0;
    int ticks = 0;
    int barSteps = 0;
};

// The file chooser is replaced by one that returns path without a dialog. The probe is built
// before the timer starts, so its set-up is not counted.
SaveRun fullSave(QWidget *parent, const MeasurementSnapshot &snapshot, const QString &path)
{
    ExportActions::setFileChooser([path](QWidget *, const QString &, const QString &,
                                         const QString &, QString *) { return path; });
    GuiProbe probe;
    QElapsedTimer timer;
    timer.start();
    ExportActions::saveUVPowerCurve(parent, snapshot);
    SaveRun run;
    // The time is read before probe.finish, so the probe's bookkeeping is left out.
    run.ms = timer.nsecsElapsed() / 1e6;
    probe.finish();
    run.maxGapMs = probe.maxGapMs();
    run.ticks = probe.ticks();
    run.barSteps = probe.barSteps();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Turns off debug messages so the printed figures stay readable.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QWidget parent;
    MessageHelper::Recorder recorder; // any box would be a failure of the run
    bool opened = false;
    // The opener records that a save reached the point of opening its file, instead of launching a
    // viewer, and returns true.
    ExportActions::setUrlOpener([&opened](const QUrl &) { return opened = true; });

    const MeasurementSnapshot snapshot = measurement();
    QElapsedTimer layoutTimer;
    layoutTimer.start();
    // The layout is timed once on its own; every full save builds it again.
    const ExportGrid grid = SheetLayout::uvPowerGrid(snapshot);
    const double layoutMs = layoutTimer.nsecsElapsed() / 1e6;
    std::printf("bench-export: profile 6, 4 bands x %d samples -> %d rows x %d columns\n", Samples,
                grid.rowCount(), grid.columnCount());

    std::vector<double> aloneDefault, aloneConstant, saveXlsx, saveXls;
    SaveRun worstXlsx, worstXls;
    for (int i = 0; i < Repeats; ++i) {
        // Library-only writes and both full saves alternate within each repeat, so drift over the
        // run touches all of them alike.
        aloneDefault.push_back(libraryAlone(grid, dir.filePath("alone.xlsx"), false));
        aloneConstant.push_back(libraryAlone(grid, dir.filePath("alone-cm.xlsx"), true));
        const SaveRun x = fullSave(&parent, snapshot, dir.filePath("save.xlsx"));
        saveXlsx.push_back(x.ms);
        // With >= a tie goes to the later run; the run with the longest event-loop gap is kept.
        if (x.maxGapMs >= worstXlsx.maxGapMs)
            worstXlsx = x;
        const SaveRun b = fullSave(&parent, snapshot, dir.filePath("save.xls"));
        saveXls.push_back(b.ms);
        if (b.maxGapMs >= worstXls.maxGapMs)
            worstXls = b;
    }
    // The full save is compared with the faster of the two library modes. The ratio is only
    // printed and does not change the exit status.
    const double baseline = std::min(median(aloneDefault), median(aloneConstant));
    std::printf("median of %d runs (ms):\n", Repeats);
    std::printf("  libxlsxwriter alone, default mode        %8.1f\n", median(aloneDefault));
    std::printf("  libxlsxwriter alone, constant memory     %8.1f\n", median(aloneConstant));
    std::printf("  full save to .xlsx (handler, engine)     %8.1f  = %.2f x the faster "
                "library-alone run (limit 2.0)\n",
                median(saveXlsx), median(saveXlsx) / baseline);
    std::printf("  full save to .xls  (handler, engine)     %8.1f\n", median(saveXls));
    std::printf("  sheet layout alone (part of each save)   %8.1f\n", layoutMs);
    std::printf("GUI during a save (worst of %d runs; a 2 ms timer probes the event loop):\n",
                Repeats);
    std::printf("  .xlsx: longest event-loop gap %.1f ms, %d timer turns, %d progress steps\n",
                worstXlsx.maxGapMs, worstXlsx.ticks, worstXlsx.barSteps);
    std::printf("  .xls:  longest event-loop gap %.1f ms, %d timer turns, %d progress steps\n",
                worstXls.maxGapMs, worstXls.ticks, worstXls.barSteps);

    // Cancel half-way through the rows, as a click delivered by the event loop.
    {
        const QString path = dir.filePath("cancelled.xlsx");
        ExportActions::setFileChooser([path](QWidget *, const QString &, const QString &,
                                             const QString &, QString *) { return path; });
        GuiProbe probe;
        // The cancel is armed for the moment the progress bar value reaches half of the grid's row
        // count.
        probe.cancelAtRow(grid.rowCount() / 2);
        ExportActions::saveUVPowerCurve(&parent, snapshot);
        probe.finish();
        std::printf("cancel: pressed at row %d of %d, honoured at row %d; the save returned "
                    "%.1f ms after the press with the rows so far in the file (%lld bytes)\n",
                    probe.cancelValue(), grid.rowCount(), probe.lastValue(),
                    probe.cancelToReturnMs(), QFileInfo(path).size());
    }

    // The run fails if any message box was recorded or if no save opened its file.
    if (!recorder.messages().isEmpty() || !opened) {
        std::printf("bench-export: a save failed: %s\n",
                    qPrintable(recorder.texts().join(QStringLiteral("; "))));
        return 1;
    }
    return 0;
}
