/*
 * A link to nothing: reads and writes leave their arguments alone and return 0, the link is never
 * open, and it is always removed.
 */
#include "clinker.h"

CLinker::CLinker() : QObject(nullptr) {}

CLinker::~CLinker() = default;

void CLinker::close() {}

int CLinker::read(QByteArray &reply, int timeoutMs, int length)
{
    Q_UNUSED(reply)
    Q_UNUSED(timeoutMs)
    Q_UNUSED(length)
    return 0;
}

int CLinker::write(const QByteArray &frame, int timeoutMs)
{
    Q_UNUSED(frame)
    Q_UNUSED(timeoutMs)
    return 0;
}

bool CLinker::isOpen()
{
    return false;
}

bool CLinker::isRemoved()
{
    return true;
}
