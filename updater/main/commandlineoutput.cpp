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
// code page.
void writeToConsole(const QString &text)
{
    HANDLE console
        = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!isUsable(console))
        return;
    DWORD written = 0;
    WriteConsoleW(console, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()), &written, nullptr);
    CloseHandle(console);
}

#endif

} // namespace

#ifdef Q_OS_WIN

void showCommandLineText(const QString &text, bool isError)
{
    FILE *stream = isError ? stderr : stdout;
    if (isUsable(GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE))) {
        std::fputs(asLine(text).toUtf8().constData(), stream);
        std::fflush(stream);
    } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        writeToConsole(asLine(text));
        FreeConsole();
    } else {
        MessageBoxW(
            nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"download", MB_OK | (isError ? MB_ICONWARNING : MB_ICONINFORMATION));
    }
}

#else

void showCommandLineText(const QString &text, bool isError)
{
    std::fputs(asLine(text).toLocal8Bit().constData(), isError ? stderr : stdout);
}

#endif
