#include "singleinstance.h"

#include <QSystemSemaphore>

namespace {

const QString SemaphoreKey = QStringLiteral("VeskKey");
const QString SegmentKey = QStringLiteral("download");

// On Unix a segment outlives a process that ended without its destructors
// (killed, crashed), and would block every later start. Attaching and
// detaching again removes it when no live process is attached; a segment held
// by a running updater stays.
void removeOrphanedSegment()
{
#ifndef Q_OS_WIN
    QSharedMemory probe(SegmentKey);
    if (probe.attach())
        probe.detach();
#endif
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard() : segment(SegmentKey), first(false)
{
    QSystemSemaphore semaphore(SemaphoreKey, 1, QSystemSemaphore::Open);
    semaphore.acquire();
    removeOrphanedSegment();
    first = segment.create(1, QSharedMemory::ReadWrite);
    semaphore.release();
}
