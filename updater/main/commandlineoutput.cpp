#include "commandlineoutput.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

namespace {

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

} // namespace

void showCommandLineText(const QString &text, bool isError)
{
    const QString line = text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
    if (isUsable(GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE))) {
        std::fputs(line.toUtf8().constData(), isError ? stderr : stdout);
        std::fflush(isError ? stderr : stdout);
    } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        writeToConsole(line);
        FreeConsole();
    } else {
        MessageBoxW(
            nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"download", MB_OK | (isError ? MB_ICONWARNING : MB_ICONINFORMATION));
    }
}

#else

void showCommandLineText(const QString &text, bool isError)
{
    const QString line = text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), isError ? stderr : stdout);
}

#endif
