/*
 * Turns a snapshot's raw little-endian sample arrays into ExportGrid tables of text. uvPowerGrid
 * takes the non-empty channel arrays in a fixed order, sizes the grid by the longest one, numbers
 * the rows from 1 and formats each sample according to its channel. temperatureGrid does the same
 * for the single temperature array. Band values are scaled in integer arithmetic through
 * fixedPoint, while the single-channel and temperature values are formatted as tenths with
 * QString::number.
 */
#include "sheetlayout.h"

#include "measurementsnapshot.h"

#include <QtEndian>

#include <array>

namespace SheetLayout {

namespace {

// Computes 10^n by repeated multiplication; an n of 0 or less gives 1, and an n above 19 wraps a
// quint64.
quint64 powerOfTen(int n)
{
    quint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The curve arrays are little-endian streams; a trailing byte short of a sample is ignored.
int sampleCount(const QByteArray &bytes, int sampleSize)
{
    // Integer division drops a partial sample, so 5 bytes with sampleSize 2 give 2 samples.
    return int(bytes.size() / sampleSize);
}

quint16 u16At(const QByteArray &bytes, int i)
{
    return qFromLittleEndian<quint16>(bytes.constData() + 2 * qsizetype(i));
}

quint32 u32At(const QByteArray &bytes, int i)
{
    return qFromLittleEndian<quint32>(bytes.constData() + 4 * qsizetype(i));
}

} // namespace

QString fixedPoint(quint64 v, int shift, int decimals)
{
    // Trace of (123456, 3, 2): drop is 1 and the divisor 10; 123456 / 10 is 12345 and the
    // remainder 6 is at least 5, so scaled becomes 12346, and the loop emits "123.46".
    const int drop = shift - decimals; // digits rounded away
    quint64 scaled = v;
    if (drop > 0) {
        const quint64 divisor = powerOfTen(drop);
        // (divisor + 1) / 2 is the halfway remainder (5 for 10, 50 for 100), so an exact half
        // rounds up.
        scaled = v / divisor + (v % divisor >= (divisor + 1) / 2 ? 1 : 0);
    } else if (drop < 0) {
        // A negative drop pads with zeros: (7, 1, 3) scales to 700 and gives "0.700".
        scaled = v * powerOfTen(-drop);
    }
    // Digits from the right into a small buffer: one allocation per text, which matters with
    // a hundred thousand cells and more.
    char buffer[48];
    char *end = buffer + sizeof buffer;
    char *p = end;
    int digits = 0;
    // The condition digits <= decimals keeps the loop going until one digit stands left of the
    // point, so a scaled 5 with two decimals gives "0.05".
    do {
        if (digits == decimals && decimals > 0)
            *--p = '.';
        *--p = char('0' + scaled % 10);
        scaled /= 10;
        ++digits;
    } while (scaled != 0 || digits <= decimals);
    return QString::fromLatin1(p, end - p);
}

QString singleChannelText(quint16 v, bool oneDecimal)
{
    // Six significant digits cover every 16-bit value in tenths exactly, so the general format
    // only drops a trailing ".0".
    return oneDecimal ? QString::number(v / 10.0, 'g', 6) : QString::number(v);
}

QString bandText(quint32 v, int unitId)
{
    switch (unitId) {
    case 0: // μW/cm², as measured
        return QString::number(v);
    case 1: // mW/cm²
        // The raw value is in μW/cm², so 1234 becomes 1.234 mW/cm² and is shown as "1.23".
        return fixedPoint(v, 3, 2);
    case 2: // W/m²
        // 1 mW/cm² equals 10 W/m², so dividing by 100 gives W/m²: 1234 becomes "12.3".
        return fixedPoint(v, 2, 1);
    default: // no unit chosen: the page shows no values either
        return QStringLiteral("");
    }
}

QString uvaText(quint32 v, int uiIndex, bool oneDecimal, int unitId)
{
    // Profiles 4 and 5 show v / 1000 with zero or one decimal, and profile 6 follows the chosen
    // band unit. Any other profile gets an empty but non-null text, which counts as a present cell
    // that the writers leave blank.
    switch (uiIndex) {
    case 4:
    case 5: // the UVA-only profiles show mW/cm²
        return fixedPoint(v, 3, oneDecimal ? 1 : 0);
    case 6:
        return bandText(v, unitId);
    default:
        return QStringLiteral("");
    }
}

QString temperatureText(qint16 v)
{
    // Tenths to a number with no trailing ".0": -125 gives "-12.5" and 250 gives "25".
    return QString::number(v / 10.0, 'g', 6);
}

ExportGrid uvPowerGrid(const MeasurementSnapshot &snapshot)
{
    struct Column
    {
        const char *name;
        const QByteArray *bytes;
        int sampleSize;
    };
    // The column-formatting loop below picks the formatter by index: 0 is the 16-bit single
    // channel, 1 is UVA, and the rest are bands. Reordering these entries changes which formatter
    // each array gets.
    const std::array<Column, 5> candidates = {{
        {"VAL", &snapshot.powerSamples, 2},
        {"VALA", &snapshot.uvaSamples, 4},
        {"VALB", &snapshot.uvbSamples, 4},
        {"VALC", &snapshot.uvcSamples, 4},
        {"VALV", &snapshot.uvvSamples, 4},
    }};

    QVector<QString> headers{QStringLiteral("NUM")};
    QVector<int> present; // indexes into candidates, in column order
    int rows = 0;
    for (int k = 0; k < int(candidates.size()); ++k) {
        const Column &column = candidates[k];
        if (column.bytes->isEmpty())
            continue;
        headers.append(QLatin1String(column.name));
        present.append(k);
        // The grid has as many rows as the longest present array, counted in whole samples.
        rows = qMax(rows, sampleCount(*column.bytes, column.sampleSize));
    }

    ExportGrid grid(rows, int(headers.size()));
    grid.setHeaderLabels(headers);
    for (int r = 0; r < rows; ++r)
        grid.setCell(r, 0, QString::number(r + 1));

    for (int c = 0; c < present.size(); ++c) {
        const int k = present.at(c);
        const QByteArray &bytes = *candidates[k].bytes;
        const int count = sampleCount(bytes, candidates[k].sampleSize);
        for (int i = 0; i < count; ++i) {
            QString text;
            if (k == 0)
                text = singleChannelText(u16At(bytes, i), snapshot.oneDecimal);
            else if (k == 1)
                text = uvaText(u32At(bytes, i), snapshot.uiIndex, snapshot.oneDecimal,
                               snapshot.unitId);
            else
                text = bandText(u32At(bytes, i), snapshot.unitId);
            // A shorter array leaves its later cells in this column unset, that is, null and
            // absent.
            grid.setCell(i, c + 1, text);
        }
    }
    return grid;
}

ExportGrid temperatureGrid(const MeasurementSnapshot &snapshot)
{
    const QByteArray &bytes = snapshot.temperatureSamples;
    const int rows = sampleCount(bytes, 2);
    ExportGrid grid(rows, 2);
    grid.setHeaderLabels({QStringLiteral("NUM"), QStringLiteral("VAL")});
    for (int r = 0; r < rows; ++r) {
        grid.setCell(r, 0, QString::number(r + 1));
        // The raw 16-bit value is reinterpreted as signed, so 0xFF83 gives -125 and then "-12.5".
        grid.setCell(r, 1, temperatureText(qint16(u16At(bytes, r))));
    }
    return grid;
}

} // namespace SheetLayout
