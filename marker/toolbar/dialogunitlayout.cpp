/*
 * Records a dialog's layout in font-independent dialog units and sets it out again in pixels for a
 * given DPI. Capture divides the pixels by the base units the dialog really got; Apply multiplies
 * by the reference ones, which removes the effect of a substituted font. Apply relies on the
 * handles and units that Capture stored, so Capture comes first.
 */
#include "toolbar/dialogunitlayout.h"

#include "framework/displayscale.h"

namespace {

// Pixels back to dialog units. The dialog manager computed each pixel
// value with MulDiv from whole units, so as long as a unit is more than
// half a pixel the units are recovered exactly.
int UnitsAcross(int pixels, SIZE base) { return ::MulDiv(pixels, 4, base.cx); }
int UnitsDown(int pixels, SIZE base) { return ::MulDiv(pixels, 8, base.cy); }

BOOL CALLBACK CollectChild(HWND child, LPARAM param)
{
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

}  // namespace

SIZE MeasureDialogBaseUnits(HWND dialog)
{
    RECT rc = {0, 0, 4, 8};
    ::MapDialogRect(dialog, &rc);
    return {rc.right, rc.bottom};
}

int DialogUnitLayout::X(int units, UINT dpi)
{
    // Unit size and scale go into one MulDiv, so the result is rounded only once: 30 units are 45
    // pixels at 96 DPI, and 67.5, rounded to 68, at 144 DPI.
    return ::MulDiv(units, g_sizeReferenceBaseUnits.cx * static_cast<int>(dpi), 4 * g_nReferenceDpi);
}

int DialogUnitLayout::Y(int units, UINT dpi)
{
    return ::MulDiv(units, g_sizeReferenceBaseUnits.cy * static_cast<int>(dpi), 8 * g_nReferenceDpi);
}

void DialogUnitLayout::Capture(HWND dialog)
{
    m_hDialog = dialog;
    const SIZE base = MeasureDialogBaseUnits(dialog);
    std::vector<HWND> children;
    ::EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    m_children.clear();
    for (HWND child : children) {
        if (::GetParent(child) != dialog)
            continue;  // a grandchild moves with its parent
        RECT rc;
        ::GetWindowRect(child, &rc);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
        m_children.push_back({child,
                              {UnitsAcross(rc.left, base), UnitsDown(rc.top, base),
                               UnitsAcross(rc.right - rc.left, base), UnitsDown(rc.bottom - rc.top, base)}});
    }
    RECT client;
    ::GetClientRect(dialog, &client);
    m_sizeClientUnits = {UnitsAcross(client.right, base), UnitsDown(client.bottom, base)};
}

void DialogUnitLayout::Apply(UINT dpi) const
{
    // Starting from the stored units, not the current pixels, keeps rounding errors from adding up
    // over repeated scale changes. Sizes are converted apart from positions, so controls of equal
    // units get equal pixels wherever they stand.
    for (const Child& child : m_children)
        ::SetWindowPos(child.hWnd, nullptr, X(child.units.left, dpi), Y(child.units.top, dpi),
                       X(child.units.right, dpi), Y(child.units.bottom, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    RECT window = {0, 0, X(m_sizeClientUnits.cx, dpi), Y(m_sizeClientUnits.cy, dpi)};
    // The frame is added outside the client area, so left and top may turn negative; the window's
    // size is therefore taken as a difference.
    AdjustWindowRectForDpi(&window, static_cast<DWORD>(::GetWindowLongPtrA(m_hDialog, GWL_STYLE)),
                           static_cast<DWORD>(::GetWindowLongPtrA(m_hDialog, GWL_EXSTYLE)), dpi);
    ::SetWindowPos(m_hDialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
