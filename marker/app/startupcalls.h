// The platform calls whose failure start-up must handle, gathered so that
// a test can stand in for them (an old system, a hook that cannot be
// installed) while everything else stays real.
#pragma once

#include <windows.h>

struct StartupCalls {
    BOOL(WINAPI* getVersionEx)(LPOSVERSIONINFOA info);
    HHOOK(WINAPI* setWindowsHookEx)(int id, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
    void(WINAPI* exitProcess)(UINT exitCode);
};

// The real ones.
const StartupCalls& SystemStartupCalls();
