/*
 * Answers DPI questions through system calls that are looked up at run time, so the program still
 * starts where they are missing. Each lookup sits in a function-local static: it runs at the first
 * call, and its result, a pointer or null, is kept for the life of the process. When a call is
 * missing or gives no DPI, the window and monitor queries both end in the single system value. The
 * remaining functions need no order of calls and share no other state.
 */
#include "framework/displayscale.h"

namespace {

// A function of a system DLL that older systems lack, or nullptr.
template <typename Function>
Function SystemFunction(const char* dll, const char* name)
{
    // A DLL that is already loaded is used as it is. One loaded here is never freed, because the
    // callers keep the returned address for good.
    HMODULE module = ::GetModuleHandleA(dll);
    if (!module)
        module = ::LoadLibraryA(dll);
    if (!module)
        return nullptr;
    // Through a generic function pointer: the real type is only known here.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SetDialogDpiChangeBehaviorFunction = BOOL(WINAPI*)(HWND, int, int);

constexpr int kEffectiveDpi = 0;                 // MDT_EFFECTIVE_DPI
constexpr int kDialogDpiChangeDisableAll = 0x1;  // DDC_DISABLE_ALL

}  // namespace

// MulDiv multiplies in 64 bits before it divides, so the product cannot overflow on the way: 10
// pixels at 144 DPI give 10 * 144 / 96 = 15.
int ScaleToDpi(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), g_nReferenceDpi); }

UINT GetSystemDpi()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : g_nReferenceDpi;
}

UINT GetWindowDpi(HWND window)
{
    static const auto getDpiForWindow =
        SystemFunction<GetDpiForWindowFunction>("user32.dll", "GetDpiForWindow");
    const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    // Zero stands both for a missing function and for a window the system rejects.
    return dpi ? dpi : GetSystemDpi();
}

UINT GetDpiAtPoint(POINT pt)
{
    static const auto getDpiForMonitor =
        SystemFunction<GetDpiForMonitorFunction>("shcore.dll", "GetDpiForMonitor");
    UINT dpiX = 0, dpiY = 0;
    if (getDpiForMonitor &&
        SUCCEEDED(getDpiForMonitor(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &dpiX,
                                   &dpiY)) &&
        dpiX)
        return dpiX;
    return GetSystemDpi();
}

BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD exStyle, UINT dpi)
{
    // `rect` goes in as the client area and comes back as the whole window. The FALSE in both
    // calls means no menu bar, so a window with one needs its height added.
    static const auto adjustForDpi =
        SystemFunction<AdjustWindowRectExForDpiFunction>("user32.dll", "AdjustWindowRectExForDpi");
    if (adjustForDpi)
        return adjustForDpi(rect, style, FALSE, exStyle, dpi);
    return ::AdjustWindowRectEx(rect, style, FALSE, exStyle);
}

void KeepDialogFromRescalingItself(HWND dialog)
{
    static const auto setBehavior =
        SystemFunction<SetDialogDpiChangeBehaviorFunction>("user32.dll", "SetDialogDpiChangeBehavior");
    // The first flag argument names the bits to change and the second gives their new values, so
    // passing the same bit twice switches it on and leaves the others alone.
    if (setBehavior)
        setBehavior(dialog, kDialogDpiChangeDisableAll, kDialogDpiChangeDisableAll);
}
