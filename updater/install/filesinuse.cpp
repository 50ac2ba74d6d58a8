#include "filesinuse.h"

#include "programnames.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <string>
#include <vector>

// Without the old winsock.h, which the unity build would meet before winsock2.h.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h.
#include <restartmanager.h>

namespace {

// Opened as a replacement needs it: for writing and for a rename, sharing
// everything. A program that runs from the file or holds it open without
// sharing makes that fail with a sharing violation (or, for a running
// program's image, access denied).
bool isHeld(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false; // missing, or refused by the installation itself
    HANDLE file = CreateFileW(native.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// A Restart Manager session, ended with this object.
class RestartManagerSession
{
public:
    RestartManagerSession()
    {
        WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
        started = RmStartSession(&handle, 0, key) == ERROR_SUCCESS;
    }
    ~RestartManagerSession()
    {
        if (started)
            RmEndSession(handle);
    }
    RestartManagerSession(const RestartManagerSession &) = delete;
    RestartManagerSession &operator=(const RestartManagerSession &) = delete;

    // The names of the programs holding path, as the Restart Manager
    // knows them.
    QStringList holdersOf(const QString &path)
    {
        if (!started)
            return {};
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        LPCWSTR names[] = {native.c_str()};
        if (RmRegisterResources(handle, 1, names, 0, nullptr, 0, nullptr) != ERROR_SUCCESS)
            return {};
        UINT needed = 0, count = 0;
        DWORD reasons = 0;
        std::vector<RM_PROCESS_INFO> processes;
        DWORD result = ERROR_MORE_DATA;
        while (result == ERROR_MORE_DATA) {
            processes.resize(needed + 1);
            count = UINT(processes.size());
            result = RmGetList(handle, &needed, &count, processes.data(), &reasons);
        }
        QStringList programs;
        if (result != ERROR_SUCCESS)
            return programs;
        for (UINT index = 0; index < count; ++index) {
            const QString name = QString::fromWCharArray(processes[index].strAppName);
            if (!name.isEmpty() && !programs.contains(name))
                programs << name;
        }
        return programs;
    }

private:
    DWORD handle = 0;
    bool started = false;
};

} // namespace

QList<FileInUse> filesInUse(const QString &appFolder, const QList<ManifestFile> &files)
{
    QList<FileInUse> held;
    for (const ManifestFile &file : files) {
        if (file.name != UpdaterProgramName && isHeld(QDir(appFolder).filePath(file.name)))
            held << FileInUse {file.name, {}};
    }
    for (FileInUse &file : held) {
        // One session a file: the Restart Manager lists the programs of a
        // whole session together.
        RestartManagerSession session;
        file.programs = session.holdersOf(QDir(appFolder).filePath(file.name));
    }
    return held;
}

#else

QList<FileInUse> filesInUse(const QString &, const QList<ManifestFile> &)
{
    return {};
}

#endif
