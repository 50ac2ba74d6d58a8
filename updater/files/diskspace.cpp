// Free space on the application folder's volume, and failures for the lack of it.

#include "diskspace.h"

#include <QLocale>
#include <QStorageInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#endif

bool failedForLackOfSpace()
{
#ifdef Q_OS_WIN
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
#else
    return errno == ENOSPC || errno == EDQUOT;
#endif
}

#ifdef Q_OS_WIN
SystemErrorKept::SystemErrorKept() : error(GetLastError()) { }
SystemErrorKept::~SystemErrorKept()
{
    SetLastError(DWORD(error));
}
#else
SystemErrorKept::SystemErrorKept() : error(static_cast<unsigned long>(errno)) { }
SystemErrorKept::~SystemErrorKept()
{
    errno = static_cast<int>(error);
}
#endif

qint64 freeSpaceAt(const QString &path)
{
    return QStorageInfo(path).bytesAvailable();
}

// FAT and exFAT, the volumes without hard links an application folder may
// lie on (a memory stick).
bool hasHardLinks(const QString &path)
{
    const QByteArray type = QStorageInfo(path).fileSystemType().toLower();
    return !type.contains("fat") && type != "msdos";
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}
