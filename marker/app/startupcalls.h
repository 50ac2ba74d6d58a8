// The platform calls whose failure start-up must handle, and the monitor
// enumeration, gathered so that a test can stand in for them (an old
// system, a hook that cannot be installed, other monitors) while everything
// else stays real.
#pragma once

#include <windows.h>

struct StartupCalls {
    BOOL(WINAPI* getVersionEx)(LPOSVERSIONINFOA info);
    HHOOK(WINAPI* setWindowsHookEx)(int id, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
    void(WINAPI* exitProcess)(UINT exitCode);
    BOOL(WINAPI* enumDisplayMonitors)
    (HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) = &::EnumDisplayMonitors;
    BOOL(WINAPI* getMonitorInfo)(HMONITOR monitor, LPMONITORINFO info) = &::GetMonitorInfoA;
};

// The real ones.
const StartupCalls& SystemStartupCalls();
