/*
 * Paints one colour over the whole desktop behind the canvas: Toggle creates the window on first
 * use, then records or clears the colour that KeepBelow and OnPaint work from.
 */
#include "app/boardwindow.h"

#include "canvas/inertpopup.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(BoardWindow, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BoardWindow::BoardWindow() : CDialog(IDD_OVERLAY_CANVAS) {}

void BoardWindow::Toggle(COLORREF color, const RECT& desktop, HWND canvas)
{
    if (!m_hWnd) {
        Create(IDD_OVERLAY_CANVAS);
        MakeInertPopup(*this);
        ModifyStyleEx(0, WS_EX_NOACTIVATE);
    }
    // An empty m_crShown equals no colour, so black (0) still counts as a change from no board.
    if (m_crShown == color) {
        m_crShown.reset();
        SetWindowRgn(::CreateRectRgn(0, 0, 0, 0), TRUE);
        return;
    }
    m_crShown = color;
    // A null region gives back the full rectangle after an earlier removal emptied it.
    SetWindowRgn(nullptr, FALSE);
    KeepBelow(canvas, desktop);
    Invalidate(TRUE);
}

void BoardWindow::KeepBelow(HWND canvas, const RECT& desktop)
{
    if (!m_crShown)
        return;
    // Placed behind an always-on-top window it is always-on-top itself.
    SetWindowPos(canvas, desktop.left, desktop.top, desktop.right - desktop.left,
                 desktop.bottom - desktop.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

BOOL BoardWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void BoardWindow::OnPaint()
{
    CPaintDC dc(this);
    CBrush board(m_crShown.value_or(0));
    ::FillRect(dc, &dc.m_ps.rcPaint, board);
}
