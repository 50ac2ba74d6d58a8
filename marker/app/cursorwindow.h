// A disabled 3 x 3 popup kept under the pointer, just behind the canvas:
// where the canvas is transparent it is the window under the pointer, so
// it shows the tool's cursor there and its being disabled keeps clicks from
// every application.
#pragma once

#include "framework/afxwin.h"

class CursorWindow : public CDialog {
public:
    CursorWindow();

    HCURSOR m_hCursor = nullptr;

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
