// What the mouse hook does with each event of the desktop while a drawing
// tool is active: strokes from left presses, moves and releases anywhere
// outside the toolbar; right clicks taken away from the system and turned
// into the toolbar's Release command (a right press outside the toolbar is
// such a click wherever it is released); Ctrl+wheel turned into the next pen
// width; with the text tool, a press opens a text box, and the box's own
// rectangle is left to it. It runs inside the hook call, so it only decides
// and records: the canvas applies the strokes' events from its message
// queue.
#include "canvas/mouserouting.h"

#include "canvas/overlaycanvas.h"

#include <utility>

bool g_bLeftButtonDown = false;
bool g_bRightPressTaken = false;

bool OverlayCanvas::OnMouseHook(UINT message, POINT pt, DWORD mouseData)
{
    const bool takenRightRelease = message == WM_RBUTTONUP && std::exchange(g_bRightPressTaken, false);
    if (m_nTool == ToolRelease || m_bStrokesHeld) {
        g_bLeftButtonDown = false;
        // Its press reached no window: neither does the release.
        return !takenRightRelease;
    }

    if (!m_bStrokeOpen && !takenRightRelease) {
        const RECT toolbar = m_host.GetToolbarRect();
        RECT box{0, 0, 0, 0};
        if (m_pTextBox)
            box = m_pTextBox->ScreenRect();
        if (::PtInRect(&toolbar, pt) || ::PtInRect(&box, pt)) {
            // A drag cancelled by the right button may end over the toolbar
            // or the text box: its left release still ends the press, or
            // every later right click would be refused.
            if (message == WM_LBUTTONUP)
                g_bLeftButtonDown = false;
            return true;
        }
    }
    return RouteDrawingEvent(message, pt, mouseData);
}

bool OverlayCanvas::RouteDrawingEvent(UINT message, POINT pt, DWORD mouseData)
{
    switch (message) {
    case WM_MOUSEMOVE:
        m_host.PlaceCursorWindow(pt, m_hWnd);
        if (m_bStrokeOpen)
            Record(StrokeEvent::Kind::Drag, pt);
        return true;
    case WM_LBUTTONDOWN:
        g_bLeftButtonDown = true;
        Record(m_nTool == ToolText ? StrokeEvent::Kind::PlaceText : StrokeEvent::Kind::Begin, pt);
        m_bStrokeOpen = DrawsStrokes(m_nTool);
        return true;
    case WM_LBUTTONUP:
        g_bLeftButtonDown = false;
        if (m_bStrokeOpen)
            Record(StrokeEvent::Kind::Commit, pt);
        m_bStrokeOpen = false;
        return true;
    case WM_RBUTTONDOWN:
        g_bRightPressTaken = true;
        if (m_bStrokeOpen)
            Record(StrokeEvent::Kind::Discard, pt);
        m_bStrokeOpen = false;
        return false;
    case WM_RBUTTONUP:
        if (!g_bLeftButtonDown)
            m_host.RequestRelease();
        return false;
    case WM_MOUSEWHEEL:
        // Ctrl+wheel steps the pen; it must not zoom the window below.
        if (!m_host.IsKeyHeld(VK_CONTROL))
            return true;
        PostMessage(kWidthStepMessage, static_cast<short>(HIWORD(mouseData)) > 0 ? 1 : 0);
        return false;
    default: return true;
    }
}
