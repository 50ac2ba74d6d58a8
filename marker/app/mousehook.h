// The system-wide low-level mouse hook. It runs on the program's one thread
// while the toolbar's loop waits for messages, and hands every event to the
// application (MarkerApp::RouteMouseEvent).
#pragma once

#include <windows.h>

extern HHOOK g_hMouseHook;

LRESULT CALLBACK MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);
