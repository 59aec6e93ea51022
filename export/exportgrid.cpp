/*
 * A fixed-size table of header and cell texts held in flat row-major vectors; negative sizes
 * become zero, out-of-range writes are ignored, and out-of-range reads return a shared null
 * string.
 */
#include "exportgrid.h"

// m_headers and m_cells are sized from m_rows and m_columns, which works only because those two
// members are declared, and so initialised, before the vectors.
ExportGrid::ExportGrid(int rows, int columns)
    : m_rows(qMax(rows, 0)), m_columns(qMax(columns, 0)), m_headers(m_columns),
      m_cells(qsizetype(m_rows) * m_columns)
{
}

void ExportGrid::setHeaderLabels(const QVector<QString> &labels)
{
    for (int c = 0; c < m_columns; ++c)
        m_headers[c] = labels.value(c);
}

void ExportGrid::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    m_cells[rowOffset(row) + column] = text;
}

const QString &ExportGrid::cell(int row, int column) const
{
    static const QString absent;
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return absent;
    return m_cells.at(rowOffset(row) + column);
}
