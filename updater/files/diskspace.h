#pragma once

#include <QString>
#include <QtGlobal>

// The room an update takes on the application folder's volume: telling a
// failure for lack of space from other failures, and how much is free.

// Whether the system call that failed last on this thread failed because
// the volume (or the user's quota on it) is full. Asked right after the
// failure, before anything else can change the error.
bool failedForLackOfSpace();

// Keeps the system's last error across a clean-up after a failure, so that
// failedForLackOfSpace() still tells that failure once the scope ends.
class SystemErrorKept
{
public:
    SystemErrorKept();
    ~SystemErrorKept();
    SystemErrorKept(const SystemErrorKept &) = delete;
    SystemErrorKept &operator=(const SystemErrorKept &) = delete;

private:
    unsigned long error;
};

// Bytes this user may still write on the volume holding path (an existing
// file or folder).
qint64 freeSpaceAt(const QString &path);

// Whether the volume holding path gives a file a second name without a
// copy (a hard link): the installation's backups then take no room.
bool hasHardLinks(const QString &path);

// A size for a message: "3.2 MB", "512 KB".
QString sizeText(qint64 bytes);
