/*
 * Asks the application about each mouse event and lets it through or stops it.
 */
#include "app/mousehook.h"

#include "app/markerapp.h"

HHOOK g_hMouseHook = nullptr;

LRESULT CALLBACK MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode != HC_ACTION)
        return ::CallNextHookEx(g_hMouseHook, nCode, wParam, lParam);
    const MSLLHOOKSTRUCT* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    // A nonzero result keeps the event from its target window.
    if (!GetMarkerApp().RouteMouseEvent(static_cast<UINT>(wParam), event->pt, event->mouseData))
        return -1;
    return ::CallNextHookEx(g_hMouseHook, nCode, wParam, lParam);
}
