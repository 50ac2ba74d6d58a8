#include "canvas/tilewindow.h"

#include "canvas/inertpopup.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(TileWindow, CDialog)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TileWindow::TileWindow(const TileSource& source, const RECT& area, HRGN shape)
    : CDialog(IDD_OVERLAY_CANVAS), m_source(source), m_origin{area.left, area.top}
{
    // Placed behind the window just above the canvas (owned windows stay
    // above their owner, and a window placed behind an always-on-top one
    // is always-on-top itself); at the very top when the canvas is.
    const HWND above = ::GetWindow(source.canvas, GW_HWNDPREV);
    Create(IDD_OVERLAY_CANVAS, &source.canvas);
    MakeInertPopup(*this);
    SetWindowRgn(shape, FALSE);
    SetWindowPos(above ? above : HWND_TOPMOST, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void TileWindow::OnPaint()
{
    CPaintDC dc(this);
    const RECT& update = dc.m_ps.rcPaint;
    CSingleLock lock(m_source.lock);
    dc.BitBlt(update.left, update.top, update.right - update.left, update.bottom - update.top,
              &m_source.image, m_origin.x + update.left, m_origin.y + update.top, SRCCOPY);
}

BOOL TileWindow::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_source.cursor)
        return static_cast<BOOL>(Default());
    ::SetCursor(m_source.cursor);
    return TRUE;
}

BOOL TileWindow::OnEraseBkgnd(CDC*) { return TRUE; }
