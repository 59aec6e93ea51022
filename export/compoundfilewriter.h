#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Writes an OLE2 compound file (version 3: 512-byte sectors) that holds exactly one stream in
// its root storage, the container of a BIFF8 workbook. The stream is appended piece by piece
// straight into a temporary file next to the target; commit() adds the allocation table
// (with its extension sectors for big streams), the directory and the header, and only then
// renames the temporary file over the target. Layout of the finished file:
//   header | stream sectors 0..S-1 | directory sector | FAT sectors | DIFAT sectors
// The stream is padded to at least 4096 bytes so that it never belongs in the mini stream,
// which keeps the file free of the mini FAT altogether.
// Used by one thread at a time; destruction without commit() discards the temporary file.
class CompoundFileWriter
{
public:
    static constexpr int SectorSize = 512;
    static constexpr qint64 MinimumStreamSize = 4096;

    explicit CompoundFileWriter(const QString &targetPath);
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter &) = delete;
    CompoundFileWriter &operator=(const CompoundFileWriter &) = delete;

    // Creates the temporary file; false when the directory does not allow it.
    bool open();
    bool isOpen() const { return m_file.isOpen(); }

    bool append(const char *data, qint64 size);
    bool append(const QByteArray &bytes) { return append(bytes.constData(), bytes.size()); }
    // Rewrites bytes already appended, e.g. a size field known only at the end.
    bool overwrite(qint64 streamOffset, const QByteArray &bytes);

    // Finishes the file with the stream named streamName (at most 31 UTF-16 characters) and
    // replaces the target; false leaves the target as it was.
    bool commit(const QString &streamName);
    void discard();

    QString errorString() const { return m_errorString; }

private:
    bool fail(const QString &what);

    QSaveFile m_file;
    qint64 m_streamSize = 0;
    QString m_errorString;
};
