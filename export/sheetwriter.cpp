#include "sheetwriter.h"

#include "xlssheetwriter.h"
#include "xlsxsheetwriter.h"

#include <QFileInfo>

SheetWriter::~SheetWriter() = default;

bool SheetWriter::isXlsxPath(const QString &targetPath)
{
    // Exactly the lower-case suffix: "XLSX" or no suffix gives the older format.
    return QFileInfo(targetPath).suffix() == QLatin1String("xlsx");
}

std::unique_ptr<SheetWriter> SheetWriter::create(const QString &targetPath)
{
    if (isXlsxPath(targetPath))
        return std::make_unique<XlsxSheetWriter>(targetPath);
    return std::make_unique<XlsSheetWriter>(targetPath);
}
