// The system-wide low-level mouse hook. It runs on the program's one thread
// while the toolbar's loop waits for messages, and hands every event to the
// canvas's router.
#pragma once

#include <windows.h>

extern HHOOK g_hMouseHook;
// The left button went down while a drawing tool was active and has not
// come up since: a right release then does not switch drawing off.
extern bool g_bLeftButtonDown;

LRESULT CALLBACK MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);
