// What the mouse hook does with each event of the desktop while a drawing
// tool is active: strokes from left presses, moves and releases anywhere
// outside the toolbar; right clicks taken away from the system and turned
// into the toolbar's Release command.
#include "canvas/overlaycanvas.h"

#include "app/markerapp.h"
#include "app/mousehook.h"

bool OverlayCanvas::OnMouseHook(UINT message, POINT pt)
{
    if (m_nTool == ToolRelease) {
        g_bLeftButtonDown = false;
        return true;
    }

    MarkerApp& app = GetMarkerApp();
    if (!m_pStroke) {
        RECT toolbar;
        app.m_dlgToolbar.GetWindowRect(&toolbar);
        if (::PtInRect(&toolbar, pt))
            return true;
    }

    switch (message) {
    case WM_MOUSEMOVE:
        app.m_wndCursor.SetWindowPos(m_hWnd, pt.x - 1, pt.y - 1, 0, 0,
                                     SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        DragStroke(pt);
        return true;
    case WM_LBUTTONDOWN:
        g_bLeftButtonDown = true;
        BeginStroke(pt);
        return true;
    case WM_LBUTTONUP:
        g_bLeftButtonDown = false;
        EndStroke(pt, true);
        return true;
    case WM_RBUTTONDOWN:
        EndStroke(pt, false);
        return false;
    case WM_RBUTTONUP:
        if (!g_bLeftButtonDown)
            app.m_dlgToolbar.OnRelease();
        return false;
    default:
        return true;
    }
}
