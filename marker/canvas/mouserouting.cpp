// What the mouse hook does with each event of the desktop while a drawing
// tool is active: strokes from left presses, moves and releases anywhere
// outside the toolbar; right clicks taken away from the system and turned
// into the toolbar's Release command. It runs inside the hook call, so it
// only decides and records: the canvas applies the strokes' events from its
// message queue.
#include "canvas/mouserouting.h"

#include "canvas/overlaycanvas.h"

bool g_bLeftButtonDown = false;

bool OverlayCanvas::OnMouseHook(UINT message, POINT pt)
{
    if (m_nTool == ToolRelease || m_bStrokesHeld) {
        g_bLeftButtonDown = false;
        return true;
    }

    if (!m_bStrokeOpen) {
        const RECT toolbar = m_host.GetToolbarRect();
        if (::PtInRect(&toolbar, pt))
            return true;
    }

    switch (message) {
    case WM_MOUSEMOVE:
        m_host.PlaceCursorWindow(pt, m_hWnd);
        if (m_bStrokeOpen)
            Record(StrokeEvent::Kind::Drag, pt);
        return true;
    case WM_LBUTTONDOWN:
        g_bLeftButtonDown = true;
        Record(StrokeEvent::Kind::Begin, pt);
        m_bStrokeOpen = IsDrawingTool(m_nTool);
        return true;
    case WM_LBUTTONUP:
        g_bLeftButtonDown = false;
        if (m_bStrokeOpen)
            Record(StrokeEvent::Kind::Commit, pt);
        m_bStrokeOpen = false;
        return true;
    case WM_RBUTTONDOWN:
        if (m_bStrokeOpen)
            Record(StrokeEvent::Kind::Discard, pt);
        m_bStrokeOpen = false;
        return false;
    case WM_RBUTTONUP:
        if (!g_bLeftButtonDown)
            m_host.RequestRelease();
        return false;
    default: return true;
    }
}
