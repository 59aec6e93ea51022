#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Sheet1 of a written spreadsheet as an independent reader sees it (/usr/bin/python3 with xlrd
// for .xls, openpyxl for .xlsx). Cells are QString for text, a null QVariant for an empty cell,
// and a QVariantMap for anything that is not text.
struct SheetContents
{
    QString error; // empty when the file was read
    QStringList sheets;
    int biffVersion = 0;
    int rowCount = 0;
    QList<QVariantList> rows;
    QString warnings;

    // The rows as texts, with "<empty>" for empty cells and "<nontext>" for other cells;
    // trailing empty cells are dropped so both readers compare alike.
    QList<QStringList> texts() const;

    // format: "xls" or "xlsx"; summary: only the first two and the last row.
    static SheetContents read(const QString &path, const QString &format, bool summary = false);
};

QList<QStringList> textRows(std::initializer_list<QStringList> rows);
