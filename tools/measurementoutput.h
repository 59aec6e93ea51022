#pragma once

#include "exportgrid.h"
#include "failure.h"

#include <QByteArray>
#include <QString>

class JsonWriter;
struct DownloadResult;
struct InstrumentInfo;

// The files `uvmeter download` writes. JSON carries the summary texts and the curves' raw
// samples (exact, with the scale that turns them into their unit). CSV and xlsx carry one table:
// the curve columns of the program's spreadsheet export ("NUM", "VAL" or "VALA".."VALV", in the
// units the export writes), "TEMP" for the temperature curve, and the summary as "FIELD",
// "VALUE", "UNIT" rows beside them. Pure functions except the writers; any thread, except
// writeXlsx(), which needs the application object's thread.
namespace MeasurementOutput {

QByteArray json(const DownloadResult &result);
// The instrument as an object (the writer is positioned where a value may follow).
void writeInstrument(JsonWriter &writer, const InstrumentInfo &info);

ExportGrid table(const DownloadResult &result);
// RFC 4180 fields, UTF-8, one line per row.
QByteArray csv(const ExportGrid &grid);

// Replaces path with data only once all of it is written.
MaybeFailure writeFile(const QByteArray &data, const QString &path);
// Writes the table through the program's spreadsheet engine (the file appears complete or not
// at all). The name must end in "xlsx".
MaybeFailure writeXlsx(const ExportGrid &grid, const QString &path);

} // namespace MeasurementOutput
