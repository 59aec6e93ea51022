/*
 * Runs an external Python reader on a written spreadsheet and turns its JSON output into a
 * SheetContents, which texts() then flattens into rows of comparable strings. read() stores the
 * reader's standard error in error when the process fails or runs too long; otherwise it copies
 * each JSON field into the struct.
 */
#include "sheetcontents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

QList<QStringList> SheetContents::texts() const
{
    QList<QStringList> result;
    for (const QVariantList &row : rows) {
        QStringList line;
        for (const QVariant &cell : row) {
            // A null cell becomes "<empty>" and a text keeps its text. Anything else, such as a
            // map built from a non-text cell, becomes "<nontext>".
            if (cell.isNull())
                line.append(QStringLiteral("<empty>"));
            else if (cell.typeId() == QMetaType::QString)
                line.append(cell.toString());
            else
                line.append(QStringLiteral("<nontext>"));
        }
        // Trailing empties are trimmed so that a row ending in empty cells equals a shorter
        // expected row; for example {"5", "-1", "<empty>"} compares as {"5", "-1"}.
        while (!line.isEmpty() && line.last() == QLatin1String("<empty>"))
            line.removeLast();
        result.append(line);
    }
    return result;
}

SheetContents SheetContents::read(const QString &path, const QString &format, bool summary)
{
    SheetContents contents;
    QProcess python;
    QStringList arguments{QStringLiteral(UVM_READSHEET_SCRIPT), format, path};
    if (summary)
        arguments.append(QStringLiteral("summary"));
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    // Waits at most 120 seconds. A timeout or a non-zero exit code leaves every field except error
    // at its default.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        contents.error = QStringLiteral("reader failed: ") +
                         QString::fromLocal8Bit(python.readAllStandardError());
        return contents;
    }
    // Output that is not a JSON object gives an empty object, so every field below reads as empty
    // or zero.
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    contents.error = json.value(QStringLiteral("error")).toString();
    contents.sheets = json.value(QStringLiteral("sheets")).toVariant().toStringList();
    contents.biffVersion = json.value(QStringLiteral("biff")).toInt();
    contents.rowCount = json.value(QStringLiteral("rowCount")).toInt();
    contents.warnings = json.value(QStringLiteral("warnings")).toString();
    for (const QJsonValue &row : json.value(QStringLiteral("rows")).toArray()) {
        QVariantList cells;
        for (const QJsonValue &cell : row.toArray()) {
            if (cell.isNull())
                cells.append(QVariant());
            else if (cell.isString())
                cells.append(cell.toString());
            else
                cells.append(cell.toObject().toVariantMap());
        }
        contents.rows.append(cells);
    }
    return contents;
}

QList<QStringList> textRows(std::initializer_list<QStringList> rows)
{
    return QList<QStringList>(rows);
}
