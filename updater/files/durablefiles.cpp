// Renames, links and flushes that keep every name whole across a crash.

#include "durablefiles.h"

#include "diskspace.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Flushes waiting at once; more would only queue up in the file system.
const int MaxParallelSyncs = 16;

// Runs sync on every path, up to MaxParallelSyncs at a time; false when
// any failed.
bool syncEach(const QStringList &paths, bool (*sync)(const QString &))
{
    std::atomic<int> next {0};
    std::atomic<bool> synced {true};
    const auto work = [&] {
        for (int index; (index = next++) < paths.size();) {
            if (!sync(paths.at(index)))
                synced = false;
        }
    };
    std::vector<std::thread> helpers;
    for (int helper = 1; helper < qMin(int(paths.size()), MaxParallelSyncs); ++helper)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    return synced;
}

#ifndef Q_OS_WIN
// How much a WrittenBackFile gathers before it hands it on to the disk.
const qint64 WritebackStep = 8 * 1024 * 1024;

// Starts writing the file's changed pages to the disk and returns without
// waiting for them.
bool startWritebackOf(int fd)
{
    return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
}
#endif

#ifdef Q_OS_WIN
std::wstring nativePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath().replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
}
#else
// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    Descriptor(const QString &path, int flags) : fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC)) { }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    bool sync() const { return fd >= 0 && ::fsync(fd) == 0; }

private:
    int fd;
};
#endif

// Writes everything source holds to a temporary file beside path, syncs
// it and renames it over path. The temporary file goes when that fails.
bool writeWhole(const QString &path, QIODevice &source)
{
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    bool written = true;
    for (qint64 got; written && (got = source.read(buffer, sizeof buffer)) > 0;)
        written = file.write(buffer, got) == got;
    if (written && source.atEnd() && syncFile(file)) {
        file.close();
        if (replaceFile(temporary, path))
            return true;
    }
    // Keeps the failure's error for the caller.
    const SystemErrorKept kept;
    file.remove();
    return false;
}

// The second name for volumes without hard links: a copy, whole before it
// takes its name.
bool copyWhole(const QString &existing, const QString &keep)
{
    QFile source(existing);
    return source.open(QIODevice::ReadOnly) && writeWhole(keep, source);
}

} // namespace

#ifdef Q_OS_WIN

bool syncFile(const QString &path)
{
    const HANDLE file = CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(file);
    CloseHandle(file);
    return flushed;
}

// Files always have a name here, and Qt opens them for shared writing.
bool syncFile(QFileDevice &file)
{
    return file.flush() && syncFile(file.fileName());
}

bool syncFolder(const QString &)
{
    return true; // the renames below are written through
}

bool replaceFile(const QString &from, const QString &to)
{
    return MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool keepSecondName(const QString &existing, const QString &keep)
{
    DeleteFileW(nativePath(keep).c_str());
    return CreateHardLinkW(nativePath(keep).c_str(), nativePath(existing).c_str(), nullptr) || copyWhole(existing, keep);
}

#else

bool syncFile(const QString &path)
{
    return Descriptor(path, O_RDONLY).sync();
}

bool syncFile(QFileDevice &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool syncFolder(const QString &path)
{
    return Descriptor(path, O_RDONLY | O_DIRECTORY).sync();
}

bool replaceFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool keepSecondName(const QString &existing, const QString &keep)
{
    const QByteArray keepName = QFile::encodeName(keep);
    ::unlink(keepName.constData());
    return ::link(QFile::encodeName(existing).constData(), keepName.constData()) == 0 || copyWhole(existing, keep);
}

#endif

bool syncFiles(const QStringList &paths)
{
    return syncEach(paths, [](const QString &path) { return syncFile(path); });
}

bool syncFolders(const QStringList &paths)
{
    return syncEach(paths, syncFolder);
}

bool WrittenBackFile::handOver()
{
    if (!flush()) {
        outOfSpace = outOfSpace || failedForLackOfSpace();
        return false;
    }
#ifndef Q_OS_WIN
    startWritebackOf(handle());
    sinceWriteback = 0;
#endif
    return true;
}

qint64 WrittenBackFile::writeData(const char *data, qint64 size)
{
    const qint64 written = QFile::writeData(data, size);
    // A short write ended with the failure that stopped it.
    if (written < size)
        outOfSpace = outOfSpace || failedForLackOfSpace();
#ifndef Q_OS_WIN
    sinceWriteback += qMax<qint64>(written, 0);
    if (sinceWriteback >= WritebackStep) {
        startWritebackOf(handle());
        sinceWriteback = 0;
    }
#endif
    return written;
}

bool writeFileDurably(const QString &path, const QByteArray &bytes)
{
    QBuffer source;
    source.setData(bytes);
    return source.open(QIODevice::ReadOnly) && writeWhole(path, source) && syncFolder(QFileInfo(path).absolutePath());
}
