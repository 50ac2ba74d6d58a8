#pragma once

#include <QSharedMemory>

// The mark of a running updater on this machine: the shared-memory segment
// "download", created under the system semaphore "VeskKey" so that of several
// updaters started at once exactly one gets it. The segment lives as long as
// this object.
class SingleInstanceGuard
{
public:
    SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // False when another updater holds the segment.
    bool isFirst() const { return first; }

private:
    QSharedMemory segment;
    bool first;
};
