#pragma once

#include <QString>

#include <memory>

// One sheet "Sheet1" of text cells written row by row into a spreadsheet file, as one
// transaction: open() prepares a temporary file next to the target, commit() completes it and
// puts it in the target's place; until then (and after discard() or destruction without commit)
// the target is untouched. Used by one thread at a time; the writer owns its temporary file.
class SheetWriter
{
public:
    virtual ~SheetWriter();

    // A native writer for the target: exactly the suffix "xlsx" gives the Office Open XML
    // workbook, anything else a BIFF8 (.xls) workbook.
    static std::unique_ptr<SheetWriter> create(const QString &targetPath);
    static bool isXlsxPath(const QString &targetPath);

    // Largest number of rows (the header row included) and columns the format holds.
    virtual int maxRows() const = 0;
    virtual int maxColumns() const = 0;

    // Creates the temporary file; false when it cannot be created.
    virtual bool open() = 0;
    // The header row; called once, before any data row. Cells as in writeRow().
    bool writeHeader(const QString *cells, int count) { return writeCells(cells, count); }
    // The next data row. A null or empty text leaves its cell empty; every other text is stored
    // as text, character for character. False on an I/O error or past maxRows().
    bool writeRow(const QString *cells, int count) { return writeCells(cells, count); }
    // Completes the file and replaces the target with it; false leaves the target as it was.
    virtual bool commit() = 0;
    // Drops the temporary file; the target stays as it was.
    virtual void discard() = 0;

    // Why the last operation failed, for diagnostics.
    QString errorString() const { return m_errorString; }

protected:
    // The header and the data rows are stored alike: the next row of text cells.
    virtual bool writeCells(const QString *cells, int count) = 0;
    // Keeps why an operation failed and returns false, for `return failWith(...)`.
    bool failWith(const QString &what)
    {
        m_errorString = what;
        return false;
    }

private:
    QString m_errorString;
};
