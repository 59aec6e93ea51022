/*
 * Writes the .xlsx sheet through libxlsxwriter into a temporary file beside the target, whose name
 * begins with a dot. On commit that file is renamed over the target, so the target changes only if
 * the workbook closed without error. open() resolves a symbolic link, creates a unique temporary
 * file and starts a constant-memory workbook with one worksheet; writeCells passes the non-empty
 * texts as UTF-8 strings. commit() closes the workbook, carries over an existing target's
 * permissions and renames. discard(), which the destructor also calls, frees an unclosed workbook
 * and removes the temporary file.
 */
#include "xlsxsheetwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Creates an empty, unique file in dir; mode 0666 lets the umask decide, as for any new file.
QString createTempFile(const QString &dir, const QString &baseName, QString *error)
{
    // O_EXCL makes creation fail with EEXIST when the name is taken, which only leads to another
    // random name; any other error ends the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            QStringLiteral(".%1.%2.tmp.xlsx")
                .arg(baseName.left(50)) // stays within the 255-byte name limit in UTF-8
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QString path = QDir(dir).filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }
    }
    *error = QStringLiteral("no unique temporary name");
    return QString();
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const QString &targetPath) : m_targetPath(targetPath) {}

XlsxSheetWriter::~XlsxSheetWriter()
{
    discard();
}

bool XlsxSheetWriter::open()
{
    if (m_workbook)
        return true;
    // Replace what a symbolic link points to, not the link itself.
    QFileInfo target(m_targetPath);
    // exists() follows the link, so only a link with a living destination is resolved; a dangling
    // link keeps its own path and is itself replaced by the rename.
    if (target.isSymLink() && target.exists())
        target = QFileInfo(target.canonicalFilePath());
    if (target.exists() && !target.isFile())
        return failWith(QStringLiteral("not a file"));
    m_targetPath = target.absoluteFilePath();

    QString error;
    // The temporary file goes in the target's own directory, so the rename in commit() stays on
    // one file system.
    m_tempPath = createTempFile(target.absolutePath(), target.fileName(), &error);
    if (m_tempPath.isEmpty())
        return failWith(error);

    lxw_workbook_options options = {};
    // In constant-memory mode libxlsxwriter writes each row out as soon as a later row starts, so
    // rows must come in increasing order, which holds because m_rows only grows.
    options.constant_memory = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(m_tempPath);
    m_workbook = workbook_new_opt(tempName.constData(), &options);
    if (m_workbook)
        m_worksheet = workbook_add_worksheet(m_workbook, "Sheet1");
    // This check covers both a workbook that failed to start and a worksheet that could not be
    // added; discard() frees whichever was created and removes the temporary file.
    if (!m_worksheet) {
        discard();
        return failWith(QStringLiteral("libxlsxwriter could not start the workbook"));
    }
    m_rows = 0;
    return true;
}

bool XlsxSheetWriter::writeCells(const QString *cells, int count)
{
    if (!m_worksheet)
        return failWith(QStringLiteral("not open"));
    if (m_rows >= maxRows())
        return failWith(QStringLiteral("an .xlsx sheet holds at most %1 rows").arg(maxRows()));
    if (count > maxColumns())
        return failWith(
            QStringLiteral("an .xlsx sheet holds at most %1 columns").arg(maxColumns()));
    for (int c = 0; c < count; ++c) {
        // Null and empty texts are skipped, which leaves those cells blank as the base class
        // promises.
        if (cells[c].isEmpty())
            continue;
        const QByteArray utf8 = cells[c].toUtf8();
        // m_rows counts the header too, so the header lands in row 0 and the first data row in row
        // 1.
        const lxw_error result = worksheet_write_string(m_worksheet, lxw_row_t(m_rows),
                                                        lxw_col_t(c), utf8.constData(), nullptr);
        if (result != LXW_NO_ERROR)
            return failWith(QString::fromUtf8(lxw_strerror(result)));
    }
    ++m_rows;
    return true;
}

bool XlsxSheetWriter::commit()
{
    if (!m_workbook)
        return failWith(QStringLiteral("not open"));
    const lxw_error result = workbook_close(m_workbook);
    // workbook_close frees the workbook whatever its result, so both pointers are cleared at once;
    // this way discard() below cannot free it a second time.
    m_workbook = nullptr;
    m_worksheet = nullptr;
    if (result != LXW_NO_ERROR) {
        failWith(QString::fromUtf8(lxw_strerror(result)));
        discard();
        return false;
    }
    // A replaced file keeps its permissions; a new one has the umask's.
    if (QFileInfo::exists(m_targetPath))
        QFile::setPermissions(m_tempPath, QFile::permissions(m_targetPath));
    // On POSIX, rename replaces an existing target in a single step, so readers see either the old
    // file or the complete new one.
    if (std::rename(QFile::encodeName(m_tempPath).constData(),
                    QFile::encodeName(m_targetPath).constData()) != 0) {
        failWith(QString::fromLocal8Bit(std::strerror(errno)));
        discard();
        return false;
    }
    // Clearing the path leaves the destructor's discard() nothing to remove.
    m_tempPath.clear();
    return true;
}

void XlsxSheetWriter::discard()
{
    // The workbook is freed before the file is removed, since libxlsxwriter may still hold data
    // meant for that path.
    closeWorkbook();
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}

void XlsxSheetWriter::closeWorkbook()
{
    if (!m_workbook)
        return;
    // Abandons the workbook without packaging it; the scratch data goes with it.
    lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_worksheet = nullptr;
}
