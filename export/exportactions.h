#pragma once

#include <QString>

#include <functional>

class ProducePage;
class QUrl;
class QWidget;
struct MeasurementSnapshot;
struct PageActions;

// The measurement page's two save buttons: store the power curves or the temperature curve of
// the last measurement in a spreadsheet file the user names, then open the file with the
// desktop's default application. Every notice goes through MessageHelper with the page as
// parent. GUI thread only; each call runs to completion with modal dialogs.
namespace ExportActions {

// What the page's save buttons call; install() puts both into the page's actions.
void saveUVPower(ProducePage *page);
void saveTemperature(ProducePage *page);
void install(PageActions &actions);

// The same saves for a given snapshot, with parent as the parent of every dialog and box.
void saveUVPowerCurve(QWidget *parent, const MeasurementSnapshot &snapshot);
void saveTemperatureCurve(QWidget *parent, const MeasurementSnapshot &snapshot);

// Asks for the name of the file to write, as QFileDialog::getSaveFileName() does; an empty
// answer means the user cancelled. Replaceable so that tests need no dialog.
using FileChooser =
    std::function<QString(QWidget *parent, const QString &caption, const QString &proposedName,
                          const QString &filters, QString *selectedFilter)>;
// Opens a saved file with the desktop's default application (QDesktopServices::openUrl).
using UrlOpener = std::function<bool(const QUrl &url)>;

// Each returns the previous one; an empty function restores the desktop's own.
FileChooser setFileChooser(FileChooser chooser);
UrlOpener setUrlOpener(UrlOpener opener);

// Milliseconds between two moves of the progress bar while rows are written (see
// ExcelEngineODBC::setProgressInterval); 0 moves it on every row. Returns the previous value.
int setProgressInterval(int ms);

// The chosen name with the suffix of the selected filter ("excel file (*.xls)" gives ".xls")
// added when the name has none.
QString withFilterSuffix(const QString &fileName, const QString &selectedFilter);

} // namespace ExportActions
