#pragma once

#include <QString>

// What the running program holds, read from /proc/self: open file descriptors, threads and
// resident memory. Any thread.
struct ProcessFigures
{
    int descriptors = 0;
    int threads = 0;
    qint64 residentKb = 0;

    static ProcessFigures now();
    QString toString() const;
};
