#pragma once

#include "sheetwriter.h"

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;

// Writes an Office Open XML workbook (.xlsx) with libxlsxwriter: one worksheet "Sheet1" of text
// cells, in the library's constant-memory mode (rows go to a scratch file as they come and
// each cell holds its string inline). The library writes the zip container when the workbook
// is closed; that happens into a temporary file next to the target, which is renamed over the
// target only when it is complete.
class XlsxSheetWriter : public SheetWriter
{
public:
    explicit XlsxSheetWriter(const QString &targetPath);
    ~XlsxSheetWriter() override;

    int maxRows() const override { return 1048576; }
    int maxColumns() const override { return 16384; }

    bool open() override;
    bool commit() override;
    void discard() override;

private:
    bool writeCells(const QString *cells, int count) override;
    void closeWorkbook();

    QString m_targetPath;
    QString m_tempPath;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_worksheet = nullptr;
    int m_rows = 0;
};
