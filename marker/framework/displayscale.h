// The display scale: the dots per inch of windows and monitors, and sizes
// designed in pixels at 96 DPI turned into pixels at another scale. The
// per-monitor calls exist only on newer systems (Windows 8.1 and 10); where
// one is missing, the system's single DPI answers instead.
#pragma once

#include <windows.h>

// The scale every pixel size of the program is designed at (100 %).
constexpr UINT g_nReferenceDpi = USER_DEFAULT_SCREEN_DPI;

// `pixels` at 96 DPI, at `dpi` (rounded to the nearest pixel).
int ScaleToDpi(int pixels, UINT dpi);

// The DPI every window shares when the system has only one.
UINT GetSystemDpi();
// The DPI the window is shown at (its monitor's, for a per-monitor aware
// program).
UINT GetWindowDpi(HWND window);
// The DPI of the monitor that shows `pt` (screen pixels), or of the nearest
// monitor.
UINT GetDpiAtPoint(POINT pt);

// AdjustWindowRectEx with the frame sizes of `dpi`.
BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD exStyle, UINT dpi);

// Stops the dialog manager from rescaling the dialog's controls and fonts
// itself when the DPI changes: for dialogs that lay themselves out.
void KeepDialogFromRescalingItself(HWND dialog);
