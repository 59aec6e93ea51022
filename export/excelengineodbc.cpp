#include "excelengineodbc.h"

#include "exportgrid.h"
#include "sheetwriter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>

#include <thread>

ExcelEngineODBC::ExcelEngineODBC(const QString &filePath) : filePath(filePath) {}

ExcelEngineODBC::~ExcelEngineODBC()
{
    closeConnection();
}

int ExcelEngineODBC::maxDataRows(const QString &filePath)
{
    // The writer for the file knows its format's rows; one is the header's.
    return SheetWriter::create(filePath)->maxRows() - 1;
}

bool ExcelEngineODBC::openConnection()
{
    if (database)
        return true;
    if (filePath.isEmpty()) {
        m_errorString = QStringLiteral("no file name");
        return false;
    }
    std::unique_ptr<SheetWriter> writer = SheetWriter::create(filePath);
    if (!writer->open()) {
        m_errorString = writer->errorString();
        return false;
    }
    database = std::move(writer);
    return true;
}

void ExcelEngineODBC::closeConnection()
{
    if (!database)
        return;
    database->discard();
    database.reset();
}

bool ExcelEngineODBC::writeTable(const ExportGrid *grid, QProgressDialog *progress)
{
    if (!grid || !database)
        return false;
    const int rows = grid->rowCount();
    const int columns = grid->columnCount();
    if (rows == 0 || columns == 0)
        return false;

    // Only named columns make it into the sheet, the same ones in every row.
    QVector<int> named;
    QVector<QString> header;
    for (int c = 0; c < columns; ++c) {
        if (grid->hasHeader(c)) {
            named.append(c);
            header.append(grid->headerText(c));
        }
    }
    auto abandon = [this]() {
        m_errorString = database->errorString();
        closeConnection();
        return false;
    };
    if (header.isEmpty() || rows + 1 > database->maxRows() ||
        int(header.size()) > database->maxColumns()) {
        m_errorString = QStringLiteral("the table does not fit the file format");
        closeConnection();
        return false;
    }
    if (!database->writeHeader(header.constData(), int(header.size())))
        return abandon();

    const bool allNamed = named.size() == columns;
    QVector<QString> cells(named.size());
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    for (int r = 0; r < rows; ++r) {
        if (progress) {
            // A window-modal dialog lets the event loop run in setValue(), which moves the bar
            // and delivers a press of its cancel button.
            if (r == 0 || r == rows - 1 || sinceUpdate.elapsed() >= m_progressInterval) {
                progress->setValue(r);
                sinceUpdate.restart();
            }
            if (progress->wasCanceled())
                break;
        }
        const QString *rowCells = grid->rowCells(r);
        if (!allNamed) {
            for (int k = 0; k < named.size(); ++k)
                cells[k] = rowCells[named.at(k)];
            rowCells = cells.constData();
        }
        if (!database->writeRow(rowCells, int(named.size())))
            return abandon();
    }

    if (!commitWhileEventsRun())
        return abandon();
    database.reset();
    return true;
}

bool ExcelEngineODBC::commitWhileEventsRun()
{
    // Completing an .xlsx (compressing its parts) takes about as long as writing its rows, so
    // it runs on a worker thread while this thread keeps the windows painted. The writer is
    // touched by the worker alone until it has finished.
    QEventLoop loop;
    bool committed = false;
    std::thread worker([this, &loop, &committed]() {
        committed = database->commit();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return committed;
}
