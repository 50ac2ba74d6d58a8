#include "commandlineoutput.h"

#include <cstdio>

#ifdef Q_OS_WIN
// Without the old winsock.h, which the unity build would meet before winsock2.h.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

QString asLine(const QString &text)
{
    return text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

#ifdef Q_OS_WIN

bool isUsable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Written as UTF-16, so that the console shows every character whatever its
// code page. False when handle is no console's (a file, a pipe).
bool writeToConsole(HANDLE handle, const QString &text)
{
    DWORD written = 0;
    return WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()), &written, nullptr) != 0;
}

// The console of the process that started this one, for the life of this
// object.
class ParentConsole
{
public:
    ParentConsole()
        : attached(AttachConsole(ATTACH_PARENT_PROCESS) != 0),
          output(attached ? CreateFileW(
                     L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)
                          : INVALID_HANDLE_VALUE)
    { }
    ~ParentConsole()
    {
        if (isUsable(output))
            CloseHandle(output);
        if (attached)
            FreeConsole();
    }
    ParentConsole(const ParentConsole &) = delete;
    ParentConsole &operator=(const ParentConsole &) = delete;

    HANDLE get() const { return output; }

private:
    const bool attached;
    const HANDLE output;
};

#endif

} // namespace

#ifdef Q_OS_WIN

void showCommandLineText(const QString &text, bool isError)
{
    // A program started from a console, its streams left as they were
    // (cmd and PowerShell under Wine); redirected to a file or a pipe; or,
    // as a windowed program, without streams but from a console (Windows'
    // cmd and PowerShell), or from no console at all (Explorer).
    const HANDLE given = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (isUsable(given)) {
        if (!writeToConsole(given, asLine(text))) {
            FILE *stream = isError ? stderr : stdout;
            std::fputs(asLine(text).toUtf8().constData(), stream);
            std::fflush(stream);
        }
        return;
    }
    const ParentConsole console;
    if (isUsable(console.get()))
        writeToConsole(console.get(), asLine(text));
    else
        MessageBoxW(
            nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"download", MB_OK | (isError ? MB_ICONWARNING : MB_ICONINFORMATION));
}

#else

void showCommandLineText(const QString &text, bool isError)
{
    std::fputs(asLine(text).toLocal8Bit().constData(), isError ? stderr : stdout);
}

#endif
