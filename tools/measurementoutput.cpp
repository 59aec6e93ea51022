/*
 * Turns a downloaded measurement into the files the download command writes. json() streams the
 * instrument, the download time, the summary as value/unit pairs and each curve's raw samples
 * through a JsonWriter. table() merges the spreadsheet layout's power grid, the temperature grid
 * and the summary rows into one ExportGrid as tall as the tallest of the three. csv() and
 * writeXlsx() serialise that grid, and writeFile() stores bytes through a QSaveFile.
 */
#include "measurementoutput.h"

#include "downloadresult.h"
#include "excelengineodbc.h"
#include "jsonwriter.h"
#include "sheetlayout.h"

#include <QSaveFile>

#include <algorithm>

using Curve = MeasurementRecord::Curve;

namespace MeasurementOutput {

namespace {

// Writes name: {"value": text, "unit": unit}; the value stays the string the summary formatted
// rather than becoming a JSON number.
void writeQuantity(JsonWriter &writer, const QString &name, const QString &text,
                   const QString &unit)
{
    writer.key(name);
    writer.beginObject();
    writer.field(QStringLiteral("value"), text);
    writer.field(QStringLiteral("unit"), unit);
    writer.endObject();
}

struct SummaryRow
{
    QString field;
    QString value;
    QString unit;
};

// The rows are in table order: the fixed instrument and download fields first, then two rows per
// channel. Fields without a unit get an empty UNIT cell. With two channels this gives 10 + 4 = 14
// rows.
QList<SummaryRow> summaryRows(const DownloadResult &result)
{
    const InstrumentInfo &info = result.instrument;
    QList<SummaryRow> rows = {
        {QStringLiteral("serialNumber"), QString::number(info.serialNumber), {}},
        {QStringLiteral("meterNumber"), QString::number(info.meterNumber), {}},
        {QStringLiteral("model"), info.model, {}},
        {QStringLiteral("profile"), QString::number(result.uiIndex), {}},
        {QStringLiteral("productionDate"), info.productionDate.toString(Qt::ISODate), {}},
        {QStringLiteral("firmwareVersion"), info.firmwareVersion, {}},
        {QStringLiteral("downloadedAt"), result.downloadedAt.toString(Qt::ISODate), {}},
        {QStringLiteral("summaryValid"),
         result.summaryValid ? QStringLiteral("true") : QStringLiteral("false"),
         {}},
        {QStringLiteral("maxTemperature"), result.summary.maxTemperature,
         DownloadResult::temperatureUnit()},
        {QStringLiteral("time"), result.summary.time, DownloadResult::timeUnit()},
    };
    for (const DownloadResult::Channel &channel : result.channels()) {
        // Channel rows are named by the channel's name plus a suffix, so a channel "A" gives the
        // rows "A energy" and "A peakPower".
        rows.append({channel.name + QStringLiteral(" energy"), channel.energy, channel.energyUnit});
        rows.append({channel.name + QStringLiteral(" peakPower"), channel.peakPower,
                     channel.peakPowerUnit});
    }
    return rows;
}

// A field is quoted only when it holds a comma, a quote or a line break. Inner quotes are doubled,
// so a"b becomes "a""b".
QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

} // namespace

void writeInstrument(JsonWriter &writer, const InstrumentInfo &info)
{
    writer.beginObject();
    // An unidentified instrument writes null for both numbers instead of its unset values, so a
    // reader can tell unknown from zero.
    if (info.identified) {
        writer.field(QStringLiteral("serialNumber"), info.serialNumber);
        writer.field(QStringLiteral("meterNumber"), info.meterNumber);
    } else {
        writer.key(QStringLiteral("serialNumber"));
        writer.nullValue();
        writer.key(QStringLiteral("meterNumber"));
        writer.nullValue();
    }
    writer.field(QStringLiteral("model"), info.model);
    // The profile is null when no page profile was set in the info.
    writer.key(QStringLiteral("profile"));
    if (info.uiIndex)
        writer.value(*info.uiIndex);
    else
        writer.nullValue();
    writer.key(QStringLiteral("productionDate"));
    if (info.productionDate.isValid())
        writer.value(info.productionDate.toString(Qt::ISODate));
    else
        writer.nullValue();
    writer.field(QStringLiteral("firmwareVersion"), info.firmwareVersion);
    writer.field(QStringLiteral("usbSerial"), info.usbSerial);
    writer.field(QStringLiteral("path"), info.path);
    writer.endObject();
}

QByteArray json(const DownloadResult &result)
{
    JsonWriter writer;
    writer.beginObject();
    writer.key(QStringLiteral("instrument"));
    writeInstrument(writer, result.instrument);
    writer.field(QStringLiteral("downloadedAt"), result.downloadedAt.toString(Qt::ISODate));

    writer.key(QStringLiteral("summary"));
    writer.beginObject();
    writer.field(QStringLiteral("valid"), result.summaryValid);
    writeQuantity(writer, QStringLiteral("maxTemperature"), result.summary.maxTemperature,
                  DownloadResult::temperatureUnit());
    writeQuantity(writer, QStringLiteral("time"), result.summary.time, DownloadResult::timeUnit());
    writer.key(QStringLiteral("channels"));
    writer.beginArray();
    for (const DownloadResult::Channel &channel : result.channels()) {
        writer.beginObject();
        writer.field(QStringLiteral("name"), channel.name);
        writeQuantity(writer, QStringLiteral("energy"), channel.energy, channel.energyUnit);
        writeQuantity(writer, QStringLiteral("peakPower"), channel.peakPower,
                      channel.peakPowerUnit);
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();

    writer.key(QStringLiteral("curves"));
    writer.beginArray();
    // Each curve object carries its sample count and the scale that turns the raw samples into its
    // unit. The samples array is compact, so all of them stay on one line however long the curve
    // is.
    for (const Curve curve : result.curves()) {
        const DownloadResult::CurveFormat format = result.curveFormat(curve);
        const QList<qint64> samples = result.samples(curve);
        writer.beginObject();
        writer.field(QStringLiteral("name"), format.name);
        writer.field(QStringLiteral("quantity"), format.quantity);
        writer.field(QStringLiteral("unit"), format.unit);
        writer.field(QStringLiteral("scale"), format.scale);
        writer.field(QStringLiteral("count"), qint64(samples.size()));
        writer.key(QStringLiteral("samples"));
        writer.beginArray(true);
        for (const qint64 sample : samples)
            writer.value(sample);
        writer.endArray();
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
    return writer.data();
}

ExportGrid table(const DownloadResult &result)
{
    // Power columns come only when the record has power data, and the temperature column only when
    // temperature samples exist. Otherwise a default-constructed grid is used for that part.
    const MeasurementSnapshot snapshot = result.snapshot();
    const bool hasPower = result.record.hasPowerData();
    const ExportGrid power = hasPower ? SheetLayout::uvPowerGrid(snapshot) : ExportGrid();
    const ExportGrid temperature = !snapshot.temperatureSamples.isEmpty()
                                       ? SheetLayout::temperatureGrid(snapshot)
                                       : ExportGrid();
    const QList<SummaryRow> summary = summaryRows(result);

    // NUM, the power columns after the layout's own NUM, TEMP, then the summary.
    QVector<QString> headers{QStringLiteral("NUM")};
    // Column 0 of the power grid is its own NUM, which the merged NUM replaces, so the power
    // columns are copied from index 1 at the same indices.
    for (int c = 1; c < power.columnCount(); ++c)
        headers.append(power.headerText(c));
    // The temperature grid contributes only its column 1, placed right after the power columns.
    // The value -1 means there is no TEMP column.
    const int temperatureColumn = temperature.columnCount() > 1 ? int(headers.size()) : -1;
    if (temperatureColumn >= 0)
        headers.append(QStringLiteral("TEMP"));
    const int fieldColumn = int(headers.size());
    headers << QStringLiteral("FIELD") << QStringLiteral("VALUE") << QStringLiteral("UNIT");

    // The row count is the largest of power, temperature and summary rows. With 500 power rows and
    // 14 summary rows, the grid has 500 rows and the summary fills the first 14.
    const int curveRows = std::max(power.rowCount(), temperature.rowCount());
    const int rows = std::max(curveRows, int(summary.size()));
    ExportGrid grid(rows, int(headers.size()));
    grid.setHeaderLabels(headers);
    // NUM counts from 1 over the curve rows only, so summary rows beyond the curves leave it
    // empty.
    for (int r = 0; r < curveRows; ++r)
        grid.setCell(r, 0, QString::number(r + 1));
    for (int r = 0; r < power.rowCount(); ++r)
        for (int c = 1; c < power.columnCount(); ++c)
            if (power.hasCell(r, c))
                grid.setCell(r, c, power.cell(r, c));
    if (temperatureColumn >= 0)
        for (int r = 0; r < temperature.rowCount(); ++r)
            grid.setCell(r, temperatureColumn, temperature.cell(r, 1));
    for (int r = 0; r < summary.size(); ++r) {
        grid.setCell(r, fieldColumn, summary.at(r).field);
        grid.setCell(r, fieldColumn + 1, summary.at(r).value);
        grid.setCell(r, fieldColumn + 2, summary.at(r).unit);
    }
    return grid;
}

// The header line comes first, then one line per grid row. Each field goes through csvField and
// the fields are joined by commas, and every line ends in a bare '\n'.
QByteArray csv(const ExportGrid &grid)
{
    QByteArray out;
    QByteArrayList fields;
    for (int c = 0; c < grid.columnCount(); ++c)
        fields.append(csvField(grid.headerText(c)));
    out += fields.join(',') + '\n';
    for (int r = 0; r < grid.rowCount(); ++r) {
        fields.clear();
        for (int c = 0; c < grid.columnCount(); ++c)
            fields.append(csvField(grid.cell(r, c)));
        out += fields.join(',') + '\n';
    }
    return out;
}

MaybeFailure writeFile(const QByteArray &data, const QString &path)
{
    QSaveFile file(path);
    // A failure at open, in a short write or at commit leaves any existing file at path untouched,
    // because QSaveFile replaces it only on commit. The message takes the file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return Failure{ExitStatus::OutputFile,
                       QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    return std::nullopt;
}

MaybeFailure writeXlsx(const ExportGrid &grid, const QString &path)
{
    ExcelEngineODBC engine(path);
    // Both the connection and the table write must succeed; closeConnection runs only on the
    // success path.
    if (!engine.openConnection() || !engine.writeTable(&grid, nullptr))
        return Failure{ExitStatus::OutputFile,
                       QStringLiteral("cannot write %1: %2").arg(path, engine.errorString())};
    engine.closeConnection();
    return std::nullopt;
}

} // namespace MeasurementOutput
