#include "xlssheetwriter.h"

#include <QtEndian>

namespace {

// Record identifiers of the BIFF8 stream.
enum Record : quint16
{
    BofRecord = 0x0809,
    EofRecord = 0x000A,
    InterfaceHdrRecord = 0x00E1,
    MmsRecord = 0x00C1,
    InterfaceEndRecord = 0x00E2,
    CodePageRecord = 0x0042,
    Window1Record = 0x003D,
    DateModeRecord = 0x0022,
    PrecisionRecord = 0x000E,
    BookBoolRecord = 0x00DA,
    FontRecord = 0x0031,
    XfRecord = 0x00E0,
    StyleRecord = 0x0293,
    BoundSheetRecord = 0x0085,
    SstRecord = 0x00FC,
    ExtSstRecord = 0x00FF,
    DimensionsRecord = 0x0200,
    LabelRecord = 0x0204,
    Window2Record = 0x023E,
};

constexpr int MaxRecordData = 8224; // larger records would need CONTINUE records
constexpr quint16 CellXf = 15;      // the default cell format after the 15 style formats
constexpr int FlushThreshold = 64 * 1024;
constexpr quint16 Utf16CodePage = 1200;

// Little-endian field builder for one record's data.
class Data
{
public:
    Data &u8(quint8 v)
    {
        bytes.append(char(v));
        return *this;
    }
    Data &u16(quint16 v)
    {
        char raw[2];
        qToLittleEndian(v, raw);
        bytes.append(raw, 2);
        return *this;
    }
    Data &u32(quint32 v)
    {
        char raw[4];
        qToLittleEndian(v, raw);
        bytes.append(raw, 4);
        return *this;
    }
    Data &raw(const QByteArray &b)
    {
        bytes.append(b);
        return *this;
    }
    // A string with an 8-bit length, stored as Latin-1 (all names used here are ASCII).
    Data &shortString(const QByteArray &latin1)
    {
        return u8(quint8(latin1.size())).u8(0).raw(latin1);
    }
    QByteArray bytes;
};

QByteArray record(quint16 id, const QByteArray &data = QByteArray())
{
    Data r;
    r.u16(id).u16(quint16(data.size())).raw(data);
    return r.bytes;
}

QByteArray bof(quint16 substreamType)
{
    // BIFF8, built by Excel 97; no history flags; lowest version able to read it: BIFF8.
    return record(
        BofRecord,
        Data().u16(0x0600).u16(substreamType).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).bytes);
}

QByteArray dimensions(int rows, int columns)
{
    return Data().u32(0).u32(quint32(rows)).u16(0).u16(quint16(columns)).u16(0).bytes;
}

// The workbook globals up to the sheet's BOF. The sheet's stream offset is patched in by the
// caller at boundSheetPosOffset.
QByteArray workbookGlobals(int *boundSheetPosOffset)
{
    QByteArray g;
    g += bof(0x0005);
    g += record(InterfaceHdrRecord, Data().u16(Utf16CodePage).bytes);
    g += record(MmsRecord, Data().u16(0).bytes);
    g += record(InterfaceEndRecord);
    g += record(CodePageRecord, Data().u16(Utf16CodePage).bytes);
    // Window position and size in twips, tab bar shown, first sheet active and selected.
    g += record(Window1Record, Data()
                                   .u16(0x01E0)
                                   .u16(0x005A)
                                   .u16(0x3FCF)
                                   .u16(0x2A4E)
                                   .u16(0x0038)
                                   .u16(0)
                                   .u16(0)
                                   .u16(1)
                                   .u16(0x0258)
                                   .bytes);
    g += record(DateModeRecord, Data().u16(0).bytes);  // 1900 date system
    g += record(PrecisionRecord, Data().u16(1).bytes); // full precision
    g += record(BookBoolRecord, Data().u16(0).bytes);
    // Readers skip font index 4, so five records give the indices 0 to 3 and 5.
    for (int i = 0; i < 5; ++i) {
        g += record(FontRecord, Data()
                                    .u16(200) // 10 pt in twentieths of a point
                                    .u16(0)
                                    .u16(0x7FFF) // automatic colour
                                    .u16(400)    // normal weight
                                    .u16(0)
                                    .u8(0)
                                    .u8(0)
                                    .u8(0)
                                    .u8(0)
                                    .shortString("Arial")
                                    .bytes);
    }
    // Fifteen style formats (the first is "Normal") and the default cell format; general
    // number format, bottom aligned, automatic pattern colours.
    for (int i = 0; i < 16; ++i) {
        const bool style = i < 15;
        g += record(XfRecord, Data()
                                  .u16(0)
                                  .u16(0)
                                  .u16(style ? 0xFFF5 : 0x0001)
                                  .u8(0x20)
                                  .u8(0)
                                  .u8(0)
                                  .u8(style && i > 0 ? 0xF4 : 0x00)
                                  .u32(0)
                                  .u32(0)
                                  .u16(0x20C0)
                                  .bytes);
    }
    g += record(StyleRecord, Data().u16(0x8000).u8(0).u8(0xFF).bytes); // built-in "Normal"
    const int boundSheetAt = int(g.size());
    g += record(BoundSheetRecord, Data().u32(0).u8(0).u8(0).shortString("Sheet1").bytes);
    *boundSheetPosOffset = boundSheetAt + 4;
    g += record(SstRecord, Data().u32(0).u32(0).bytes); // every cell carries its own text
    g += record(ExtSstRecord, Data().u16(8).bytes);
    g += record(EofRecord);
    return g;
}

bool fitsLatin1(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

XlsSheetWriter::XlsSheetWriter(const QString &targetPath) : m_file(targetPath) {}

XlsSheetWriter::~XlsSheetWriter() = default; // the compound file discards what is uncommitted

bool XlsSheetWriter::open()
{
    if (m_open)
        return true;
    m_buffer.clear();
    m_rows = 0;
    m_columns = 0;
    if (!m_file.open())
        return failWith(m_file.errorString());

    int boundSheetPos = 0;
    QByteArray globals = workbookGlobals(&boundSheetPos);
    qToLittleEndian(quint32(globals.size()), globals.data() + boundSheetPos);
    m_buffer.reserve(FlushThreshold + MaxRecordData + 16);
    m_buffer += globals;
    m_buffer += bof(0x0010);
    // The used range is known only at the end; commit() rewrites this record.
    m_dimensionsOffset = m_buffer.size() + 4;
    m_buffer += record(DimensionsRecord, dimensions(0, 0));
    m_open = true;
    return true;
}

bool XlsSheetWriter::writeCells(const QString *cells, int count)
{
    if (!m_open)
        return failWith(QStringLiteral("not open"));
    if (m_rows >= maxRows())
        return failWith(QStringLiteral("an .xls sheet holds at most %1 rows").arg(maxRows()));
    if (count > maxColumns())
        return failWith(QStringLiteral("an .xls sheet holds at most %1 columns").arg(maxColumns()));

    const quint16 row = quint16(m_rows);
    for (int c = 0; c < count; ++c) {
        const QString &text = cells[c];
        if (text.isEmpty())
            continue;
        const bool compressed = fitsLatin1(text);
        const qsizetype textBytes = compressed ? text.size() : 2 * text.size();
        const qsizetype dataSize = 6 + 3 + textBytes;
        if (dataSize > MaxRecordData)
            return failWith(QStringLiteral("cell text too long for an .xls record"));

        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + 4 + dataSize);
        char *p = m_buffer.data() + at;
        qToLittleEndian(quint16(LabelRecord), p);
        qToLittleEndian(quint16(dataSize), p + 2);
        qToLittleEndian(row, p + 4);
        qToLittleEndian(quint16(c), p + 6);
        qToLittleEndian(CellXf, p + 8);
        qToLittleEndian(quint16(text.size()), p + 10);
        p[12] = compressed ? 0 : 1; // 1: UTF-16LE characters follow
        p += 13;
        if (compressed) {
            for (const QChar ch : text)
                *p++ = char(ch.unicode());
        } else {
            for (const QChar ch : text) {
                qToLittleEndian(ch.unicode(), p);
                p += 2;
            }
        }
    }
    ++m_rows;
    m_columns = qMax(m_columns, count);
    if (m_buffer.size() >= FlushThreshold)
        return flush();
    return true;
}

bool XlsSheetWriter::commit()
{
    if (!m_open)
        return failWith(QStringLiteral("not open"));
    // Sheet window: grid lines, headers and zeros shown, the sheet selected.
    m_buffer +=
        record(Window2Record,
               Data().u16(0x06B6).u16(0).u16(0).u16(0x0040).u16(0).u16(0).u16(0).u32(0).bytes);
    m_buffer += record(EofRecord);
    if (!flush() || !m_file.overwrite(m_dimensionsOffset, dimensions(m_rows, m_columns)) ||
        !m_file.commit(QStringLiteral("Workbook"))) {
        failWith(m_file.errorString());
        discard();
        return false;
    }
    m_open = false;
    return true;
}

void XlsSheetWriter::discard()
{
    m_file.discard();
    m_buffer.clear();
    m_open = false;
}

bool XlsSheetWriter::flush()
{
    if (!m_file.append(m_buffer))
        return failWith(m_file.errorString());
    m_buffer.resize(0); // keeps the capacity
    return true;
}
