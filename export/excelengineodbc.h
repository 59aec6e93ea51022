#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ExportGrid;
class QProgressDialog;
class SheetWriter;

// Writes one table of texts into a spreadsheet file: the grid's column names become the header
// row of the sheet "Sheet1" and its cells the rows below, every value stored as text. A file
// whose suffix is exactly "xlsx" becomes an Office Open XML workbook, any other name a BIFF8
// (.xls) workbook. The whole table is one transaction: the file appears (or replaces an older
// one) only when writeTable() has committed it; until then, and after any failure, a file of
// that name stays as it was.
//
// One engine serves one save: construct, openConnection(), writeTable(), closeConnection();
// the destructor drops whatever was not committed. GUI thread only (it drives a progress
// dialog); the caller owns the grid and the dialog.
class ExcelEngineODBC : public QObject
{
    Q_OBJECT
public:
    explicit ExcelEngineODBC(const QString &filePath);
    ~ExcelEngineODBC() override;

    // Prepares writing next to filePath (nothing visible there yet). True when open afterwards;
    // false for an empty path or a place where no file can be created.
    bool openConnection();
    // Drops anything not committed; does nothing when not open.
    void closeConnection();
    // Writes the header row and then the grid's rows, and commits. progress (may be null) is
    // polled once per row: a cancel stops before the next row and keeps the rows written so
    // far. Its value follows the row index from 0 to rowCount-1, set on the first and the last
    // row and otherwise at most once per progressInterval(): setting it lets the event loop
    // run (the bar moves, cancel is delivered) but costs far more than writing a row. While the
    // file is completed the event loop keeps running. Columns without a name are left out; an
    // absent cell is written empty. False when the grid is null or empty, the engine is not
    // open, the grid exceeds the format's size or the file could not be completed; then nothing
    // is committed.
    bool writeTable(const ExportGrid *grid, QProgressDialog *progress);

    // Milliseconds between two progress updates; 0 updates on every row.
    int progressInterval() const { return m_progressInterval; }
    void setProgressInterval(int ms) { m_progressInterval = qMax(ms, 0); }
    static constexpr int DefaultProgressInterval = 15;

    bool isOpen() const { return database != nullptr; }
    // The largest number of data rows (header excluded) a file of this name can hold.
    static int maxDataRows(const QString &filePath);
    // Why the last operation failed, for diagnostics.
    QString errorString() const { return m_errorString; }

private:
    bool commitWhileEventsRun();

    const QString filePath;
    // The open "connection": the native writer of the file, null when closed.
    std::unique_ptr<SheetWriter> database;
    QString m_errorString;
    int m_progressInterval = DefaultProgressInterval;
};
