/*
 * Samples the process from /proc/self: descriptors and threads are the entry counts of its fd and
 * task folders, and resident memory is the VmRSS figure of its status file.
 */
#include "processfigures.h"

#include <QDir>
#include <QFile>

namespace {

int entries(const QString &path)
{
    return int(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace

ProcessFigures ProcessFigures::now()
{
    ProcessFigures figures;
    // Listing the folder opens one descriptor of its own, which the count leaves out.
    figures.descriptors = entries(QStringLiteral("/proc/self/fd")) - 1;
    figures.threads = entries(QStringLiteral("/proc/self/task"));
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // A line such as "VmRSS:  1234 kB" yields 1234; without the file or the line,
            // residentKb stays 0.
            if (line.startsWith("VmRSS:"))
                figures.residentKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return figures;
}

QString ProcessFigures::toString() const
{
    return QStringLiteral("%1 descriptors, %2 threads, VmRSS %3 kB")
        .arg(descriptors)
        .arg(threads)
        .arg(residentKb);
}
