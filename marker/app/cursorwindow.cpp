/*
 * Answers WM_SETCURSOR with the stored cursor, or with the default handling while there is none,
 * and leaves the background unpainted.
 */
#include "app/cursorwindow.h"

#include "res/resource.h"

BEGIN_MESSAGE_MAP(CursorWindow, CDialog)
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CursorWindow::CursorWindow() : CDialog(IDD_CURSOR_WINDOW) {}

BOOL CursorWindow::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hCursor)
        return static_cast<BOOL>(Default());
    ::SetCursor(m_hCursor);
    return TRUE;
}

BOOL CursorWindow::OnEraseBkgnd(CDC*) { return TRUE; }
