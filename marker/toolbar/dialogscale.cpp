#include "toolbar/dialogscale.h"

namespace {

// Pixels back to dialog units and on to reference pixels. The dialog manager
// computed each pixel value with MulDiv from whole units, so as long as a
// unit is more than half a pixel the units are recovered exactly.
int Rescale(int pixels, int actualBase, int referenceBase, int unitsPerBase) {
    const int units = ::MulDiv(pixels, unitsPerBase, actualBase);
    return ::MulDiv(units, referenceBase, unitsPerBase);
}

struct Rescaler {
    SIZE actual;
    int X(int pixels) const { return Rescale(pixels, actual.cx, g_sizeReferenceBaseUnits.cx, 4); }
    int Y(int pixels) const { return Rescale(pixels, actual.cy, g_sizeReferenceBaseUnits.cy, 8); }
};

BOOL CALLBACK RescaleChild(HWND child, LPARAM param) {
    const Rescaler& rescale = *reinterpret_cast<const Rescaler*>(param);
    HWND dialog = ::GetParent(child);
    RECT rc;
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    ::SetWindowPos(child, nullptr, rescale.X(rc.left), rescale.Y(rc.top),
                   rescale.X(rc.right - rc.left), rescale.Y(rc.bottom - rc.top),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

}  // namespace

SIZE MeasureDialogBaseUnits(HWND dialog) {
    RECT rc = {0, 0, 4, 8};
    ::MapDialogRect(dialog, &rc);
    return {rc.right, rc.bottom};
}

void LayOutAtReferenceScale(HWND dialog) {
    const Rescaler rescale = {MeasureDialogBaseUnits(dialog)};
    if (rescale.actual.cx == g_sizeReferenceBaseUnits.cx &&
        rescale.actual.cy == g_sizeReferenceBaseUnits.cy)
        return;
    ::EnumChildWindows(dialog, RescaleChild, reinterpret_cast<LPARAM>(&rescale));
    RECT client;
    ::GetClientRect(dialog, &client);
    RECT window = {0, 0, rescale.X(client.right), rescale.Y(client.bottom)};
    ::AdjustWindowRectEx(&window, static_cast<DWORD>(::GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
    ::SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
