#pragma once

#include "compoundfilewriter.h"
#include "sheetwriter.h"

#include <QByteArray>

// Writes a BIFF8 workbook (.xls, as Excel 97 to 2003 store it) with the one worksheet "Sheet1"
// of text cells, inside an OLE2 compound file. The rows are streamed into the temporary file as
// they come, so memory stays flat however long the sheet is. Each text is one LABEL record
// (a cell holding its string inline), which keeps the cells independent of a shared string
// table that would have to precede the sheet. The workbook globals carry only what readers
// need: code page, window, fonts, the default cell formats and the sheet's position.
class XlsSheetWriter : public SheetWriter
{
public:
    explicit XlsSheetWriter(const QString &targetPath);
    ~XlsSheetWriter() override;

    int maxRows() const override { return 65536; }
    int maxColumns() const override { return 256; }

    bool open() override;
    bool commit() override;
    void discard() override;

private:
    bool writeCells(const QString *cells, int count) override;
    bool flush();

    CompoundFileWriter m_file;
    QByteArray m_buffer;            // records not yet handed to the file
    qint64 m_dimensionsOffset = -1; // stream offset of the DIMENSIONS record's data
    int m_rows = 0;                 // rows written, the header included
    int m_columns = 0;              // widest row written
    bool m_open = false;
};
