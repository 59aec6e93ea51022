/*
 * Implements the page's two save actions. Each one stops if data is still being fetched or there
 * is nothing to save, asks for a file name, builds a grid with SheetLayout and writes it through
 * ExcelEngineODBC under a modal progress dialog, then hands the file to the desktop. The file
 * chooser, URL opener and progress interval live in function-local statics that the setters swap,
 * so tests can bypass the dialogs; an empty replacement falls back to QFileDialog or
 * QDesktopServices. writeGrid refuses an empty grid, a path that exists but is not a writable
 * file, and a row count above the format's limit, all before a connection is opened.
 */
#include "exportactions.h"

#include "excelengineodbc.h"
#include "exportgrid.h"
#include "measurementsnapshot.h"
#include "messagehelper.h"
#include "pageactions.h"
#include "producepage.h"
#include "sheetlayout.h"
#include "sheetwriter.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QUrl>

namespace ExportActions {

// The export speaks for the page's save buttons, so its texts are the page's (ProducePage::tr)
// and switch language with the page's own.

namespace {

// A function-local static is built on first use, so the setters can run before any save without
// depending on the order in which globals are initialised.
FileChooser &fileChooser()
{
    static FileChooser chooser;
    return chooser;
}

UrlOpener &urlOpener()
{
    static UrlOpener opener;
    return opener;
}

int &progressInterval()
{
    static int ms = ExcelEngineODBC::DefaultProgressInterval;
    return ms;
}

QString chooseFile(QWidget *parent, const QString &caption, const QString &proposedName,
                   const QString &filters, QString *selectedFilter)
{
    // An empty std::function converts to false, so a chooser cleared by setFileChooser falls back
    // to the Qt dialog.
    if (const FileChooser &chooser = fileChooser())
        return chooser(parent, caption, proposedName, filters, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, proposedName, filters, selectedFilter);
}

bool openUrl(const QUrl &url)
{
    if (const UrlOpener &opener = urlOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void inform(QWidget *parent, const QString &title, const QString &text)
{
    MessageHelper::information(parent, title, text);
}

QString errorTitle()
{
    // Looked up in the general context, unlike the other titles.
    return QObject::tr("error");
}

// Returns true after telling the user while gettingData is set, so neither save reads a snapshot
// that is still being filled.
bool busy(QWidget *parent, const MeasurementSnapshot &snapshot)
{
    if (!snapshot.gettingData)
        return false;
    inform(parent, ProducePage::tr("information"), ProducePage::busyNotice());
    return true;
}

// The prefix followed by the local time as fourteen digits in the yyyyMMddhhmmss pattern, so two
// saves made in different seconds propose different names.
QString proposedName(const char *prefix)
{
    return QLatin1String(prefix) +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Asks for the file; empty when the user cancelled.
QString askFileName(QWidget *parent, const char *prefix, const QString &filter,
                    const QString &xlsxFilter)
{
    // The first filter is also passed as the selected one, so the dialog opens on it; the xlsx
    // filter is the alternative.
    const QString filters = filter + QStringLiteral(";;") + xlsxFilter;
    QString selected = filter;
    const QString chosen = chooseFile(parent, ProducePage::tr("Storing data to Excel"),
                                      proposedName(prefix), filters, &selected);
    if (chosen.isEmpty())
        return QString();
    // A chooser that leaves the selected filter empty falls back to the first filter for the
    // suffix, so "data" with "excel file (*.xls)" becomes "data.xls".
    return withFilterSuffix(chosen, selected.isEmpty() ? filter : selected);
}

// Writes the grid to path, with the notices of each way it can end.
void writeGrid(QWidget *parent, const ExportGrid &grid, const QString &path)
{
    const int rows = grid.rowCount();
    if (rows == 0) {
        inform(parent, errorTitle(), ProducePage::tr("No data for Storing to Excel!"));
        return;
    }

    // The old file is replaced only once the new one is complete, so it is not deleted here;
    // what cannot be replaced is refused before anything is written.
    const QFileInfo existing(path);
    // A directory, or a file without write permission, is refused here, because otherwise the
    // failure would only show after all rows were written.
    if (existing.exists() && (!existing.isFile() || !existing.isWritable())) {
        inform(parent, errorTitle(),
               ProducePage::tr("Can't overwrite this file, maybe the file is in use!"));
        return;
    }
    // SheetWriter::isXlsxPath tests for the exact lower-case suffix "xlsx", so only those paths
    // get the plain message; every other path is told to choose xlsx.
    const int maxRows = ExcelEngineODBC::maxDataRows(path);
    if (rows > maxRows) {
        const QString text =
            SheetWriter::isXlsxPath(path)
                ? ProducePage::tr("This file type holds at most %1 rows; the measurement has %2.")
                : ProducePage::tr("An .xls file holds at most %1 rows; the measurement has %2. "
                                  "Please choose the xlsx file type.");
        inform(parent, ProducePage::tr("Storing data"), text.arg(maxRows).arg(rows));
        return;
    }

    QElapsedTimer stopwatch;
    stopwatch.start();

    ExcelEngineODBC engine(path);
    engine.setProgressInterval(progressInterval());
    if (!engine.openConnection()) {
        qDebug() << "cannot open" << path << engine.errorString();
        inform(parent, ProducePage::tr("Storing data"),
               ProducePage::tr("Storing data failed, Can't open file!"));
        return;
    }

    // The range has one step more than the row count; on success the bar is set to rows + 1, so it
    // ends full whatever the engine reported.
    QProgressDialog progress(ProducePage::tr("Storing data,please wait..."),
                             ProducePage::tr("cancel"), 0, rows + 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();

    // The engine receives the dialog so that it can move the bar while it writes.
    if (engine.writeTable(&grid, &progress)) {
        progress.setValue(rows + 1);
        progress.hide();
        // The connection is closed before the desktop application is asked to open the file.
        engine.closeConnection();
        // A failure to open the file is only logged; the file is already saved, so the user sees
        // no error box.
        if (!openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
            qDebug() << "no application opened" << path;
    } else {
        qDebug() << "export of" << path << "failed:" << engine.errorString();
        progress.hide();
        inform(parent, ProducePage::tr("export"), ProducePage::tr("Export data failed!"));
    }
    qDebug() << "The slow operation took" << stopwatch.elapsed() << "milliseconds: ";
}

} // namespace

void saveUVPowerCurve(QWidget *parent, const MeasurementSnapshot &snapshot)
{
    if (busy(parent, snapshot))
        return;
    if (!snapshot.hasPowerData()) {
        inform(parent, ProducePage::tr("information"), ProducePage::tr("please get data first!"));
        return;
    }
    const QString path = askFileName(parent, "UVP", ProducePage::tr("excel file (*.xls)"),
                                     ProducePage::tr("excel file (*.xlsx)"));
    if (path.isEmpty())
        return;
    // The grid is built only after the user has chosen a file, so a cancelled save formats
    // nothing.
    writeGrid(parent, SheetLayout::uvPowerGrid(snapshot), path);
}

void saveTemperatureCurve(QWidget *parent, const MeasurementSnapshot &snapshot)
{
    if (busy(parent, snapshot))
        return;
    if (snapshot.temperatureSamples.isEmpty()) {
        inform(parent, ProducePage::tr("information"), ProducePage::tr("please get data first!"));
        return;
    }
    const QString path = askFileName(parent, "T", ProducePage::tr("Excel 2007(*.xls)"),
                                     ProducePage::tr("Excel 2007(*.xlsx)"));
    if (path.isEmpty())
        return;
    writeGrid(parent, SheetLayout::temperatureGrid(snapshot), path);
}

void saveUVPower(ProducePage *page)
{
    // The page is the parent of every dialog and box, and its current snapshot is the data.
    saveUVPowerCurve(page, page->snapshot());
}

void saveTemperature(ProducePage *page)
{
    saveTemperatureCurve(page, page->snapshot());
}

void install(PageActions &actions)
{
    actions.saveUVPower = &saveUVPower;
    actions.saveTemperature = &saveTemperature;
}

FileChooser setFileChooser(FileChooser chooser)
{
    // Moving out leaves the static valid but unspecified until the next line assigns the new
    // chooser.
    FileChooser previous = std::move(fileChooser());
    fileChooser() = std::move(chooser);
    return previous;
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return previous;
}

int setProgressInterval(int ms)
{
    const int previous = progressInterval();
    // Negative values are clamped, so setProgressInterval(-5) stores 0 and returns the old value.
    progressInterval() = qMax(ms, 0);
    return previous;
}

QString withFilterSuffix(const QString &fileName, const QString &selectedFilter)
{
    // A name that already has a suffix of any kind is kept: "data.csv" stays "data.csv" even with
    // the xlsx filter selected.
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // Only the first "*.ext" pattern in the filter is used; with "excel file (*.xlsx)" the capture
    // is "xlsx".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(selectedFilter);
    if (!match.hasMatch())
        return fileName;
    // A name ending in a dot has an empty suffix, so "data." becomes "data.xlsx" rather than
    // "data..xlsx".
    const QString dot = fileName.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return fileName + dot + match.captured(1);
}

} // namespace ExportActions
