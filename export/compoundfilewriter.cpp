#include "compoundfilewriter.h"

#include <QtEndian>

namespace {

constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int EntriesPerSector = CompoundFileWriter::SectorSize / 4;
constexpr int HeaderDifatEntries = 109;
constexpr int DirectoryEntrySize = 128;
constexpr quint32 MaxStreamSize = 0x7FFFFFFF; // version 3 keeps sizes below 2 GiB

void put16(QByteArray &buffer, int offset, quint16 v)
{
    qToLittleEndian(v, buffer.data() + offset);
}

void put32(QByteArray &buffer, int offset, quint32 v)
{
    qToLittleEndian(v, buffer.data() + offset);
}

QByteArray sectorOf(quint32 fill)
{
    QByteArray sector(CompoundFileWriter::SectorSize, '\0');
    for (int i = 0; i < EntriesPerSector; ++i)
        put32(sector, 4 * i, fill);
    return sector;
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray entry(DirectoryEntrySize, '\0');
    const QString shortName = name.left(31);
    for (int i = 0; i < shortName.size(); ++i)
        put16(entry, 2 * i, shortName.at(i).unicode());
    put16(entry, 64, quint16(2 * (shortName.size() + 1))); // with the terminating zero
    entry[66] = char(type);
    entry[67] = 1; // black: a tree of one node per level is trivially balanced
    put32(entry, 68, NoStream);
    put32(entry, 72, NoStream);
    put32(entry, 76, child);
    put32(entry, 116, start);
    put32(entry, 120, size);
    return entry;
}

QByteArray unusedDirectoryEntry()
{
    QByteArray entry(DirectoryEntrySize, '\0');
    put32(entry, 68, NoStream);
    put32(entry, 72, NoStream);
    put32(entry, 76, NoStream);
    return entry;
}

} // namespace

CompoundFileWriter::CompoundFileWriter(const QString &targetPath) : m_file(targetPath) {}

CompoundFileWriter::~CompoundFileWriter()
{
    discard();
}

bool CompoundFileWriter::open()
{
    m_streamSize = 0;
    if (!m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    // The header is written last, once the sector counts are known.
    if (m_file.write(QByteArray(SectorSize, '\0')) != SectorSize)
        return fail(m_file.errorString());
    return true;
}

bool CompoundFileWriter::append(const char *data, qint64 size)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("not open"));
    if (m_streamSize + size > MaxStreamSize)
        return fail(QStringLiteral("stream larger than a version 3 compound file holds"));
    if (m_file.write(data, size) != size)
        return fail(m_file.errorString());
    m_streamSize += size;
    return true;
}

bool CompoundFileWriter::overwrite(qint64 streamOffset, const QByteArray &bytes)
{
    if (!m_file.isOpen() || streamOffset < 0 || streamOffset + bytes.size() > m_streamSize)
        return fail(QStringLiteral("overwrite outside the stream"));
    const qint64 end = m_file.pos();
    if (!m_file.seek(SectorSize + streamOffset) || m_file.write(bytes) != bytes.size() ||
        !m_file.seek(end))
        return fail(m_file.errorString());
    return true;
}

bool CompoundFileWriter::commit(const QString &streamName)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("not open"));

    // Pad the stream to whole sectors, and to the mini stream cut-off at least.
    const qint64 padded =
        qMax<qint64>(MinimumStreamSize, (m_streamSize + SectorSize - 1) / SectorSize * SectorSize);
    const qint64 pad = padded - m_streamSize;
    if (pad > 0 && m_file.write(QByteArray(pad, '\0')) != pad)
        return fail(m_file.errorString());

    const quint32 streamSectors = quint32(padded / SectorSize);
    const quint32 directorySector = streamSectors;

    // The FAT must also describe its own sectors and the DIFAT sectors, so grow both counts
    // until they cover everything.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    for (;;) {
        const quint64 total = quint64(streamSectors) + 1 + fatSectors + difatSectors;
        const quint32 neededFat = quint32((total + EntriesPerSector - 1) / EntriesPerSector);
        const quint32 neededDifat =
            neededFat > HeaderDifatEntries
                ? (neededFat - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + fatSectors;

    // Directory: the root storage and its one stream.
    QByteArray directory;
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    // The declared size includes the padding: a size below the cut-off would send readers to
    // the (absent) mini stream. Readers stop at the workbook's end record anyway.
    directory += directoryEntry(streamName, 2, NoStream, 0, quint32(padded));
    while (directory.size() < SectorSize)
        directory += unusedDirectoryEntry();
    if (m_file.write(directory) != directory.size())
        return fail(m_file.errorString());

    // FAT: the stream is one chain of consecutive sectors.
    QByteArray fat(qsizetype(fatSectors) * SectorSize, '\xFF'); // every entry FreeSector
    auto setFat = [&fat](quint32 sector, quint32 value) {
        qToLittleEndian(value, fat.data() + qsizetype(sector) * 4);
    };
    for (quint32 s = 0; s < streamSectors; ++s)
        setFat(s, s + 1 < streamSectors ? s + 1 : EndOfChain);
    setFat(directorySector, EndOfChain);
    for (quint32 s = 0; s < fatSectors; ++s)
        setFat(firstFatSector + s, FatSector);
    for (quint32 s = 0; s < difatSectors; ++s)
        setFat(firstDifatSector + s, DifatSector);
    if (m_file.write(fat) != fat.size())
        return fail(m_file.errorString());

    // DIFAT: the first 109 FAT sector numbers live in the header, the rest in chained sectors
    // of 127 numbers and a link to the next.
    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector = sectorOf(FreeSector);
        for (int i = 0; i < EntriesPerSector - 1; ++i) {
            const quint32 index = HeaderDifatEntries + d * (EntriesPerSector - 1) + quint32(i);
            if (index < fatSectors)
                put32(sector, 4 * i, firstFatSector + index);
        }
        put32(sector, SectorSize - 4, d + 1 < difatSectors ? firstDifatSector + d + 1 : EndOfChain);
        if (m_file.write(sector) != sector.size())
            return fail(m_file.errorString());
    }

    QByteArray header(SectorSize, '\0');
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, header.begin());
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version 3
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // 2^9 = 512-byte sectors
    put16(header, 32, 6);      // 2^6 = 64-byte mini sectors
    put32(header, 44, fatSectors);
    put32(header, 48, directorySector);
    put32(header, 56, quint32(MinimumStreamSize)); // mini stream cut-off
    put32(header, 60, EndOfChain);                 // no mini FAT
    put32(header, 68, difatSectors ? firstDifatSector : EndOfChain);
    put32(header, 72, difatSectors);
    for (int i = 0; i < HeaderDifatEntries; ++i)
        put32(header, 76 + 4 * i,
              quint32(i) < fatSectors ? firstFatSector + quint32(i) : FreeSector);
    if (!m_file.seek(0) || m_file.write(header) != header.size())
        return fail(m_file.errorString());

    if (!m_file.commit())
        return fail(m_file.errorString());
    return true;
}

void CompoundFileWriter::discard()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
    if (m_file.isOpen())
        m_file.commit(); // after cancelWriting() this only removes the temporary file
}

bool CompoundFileWriter::fail(const QString &what)
{
    m_errorString = what;
    return false;
}
