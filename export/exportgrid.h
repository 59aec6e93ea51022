#pragma once

#include <QString>
#include <QVector>

// The table a save hands to the spreadsheet engine: column names and cell texts, never shown.
// A null QString marks something that is absent (a column without a name, a row without a cell
// in that column); an empty but non-null QString is a present, empty text. A plain value: any
// thread may build one, but one thread at a time uses a given grid.
class ExportGrid
{
public:
    ExportGrid() = default;
    ExportGrid(int rows, int columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    void setHeaderLabels(const QVector<QString> &labels);
    // Null when the column has no name.
    QString headerText(int column) const { return m_headers.value(column); }
    bool hasHeader(int column) const { return !headerText(column).isNull(); }

    void setCell(int row, int column, const QString &text);
    // Null when the cell was never set (or set to a null text).
    const QString &cell(int row, int column) const;
    bool hasCell(int row, int column) const { return !cell(row, column).isNull(); }
    // The cells of one row, columnCount() of them, contiguous.
    const QString *rowCells(int row) const { return m_cells.constData() + rowOffset(row); }

private:
    qsizetype rowOffset(int row) const { return qsizetype(row) * m_columns; }

    int m_rows = 0;
    int m_columns = 0;
    QVector<QString> m_headers;
    QVector<QString> m_cells; // row-major
};
