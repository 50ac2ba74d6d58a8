// CButton: a button control of a dialog template, attached with
// DDX_Control. An owner-drawn button (BS_OWNERDRAW) paints itself in
// DrawItem, which the parent's WM_DRAWITEM reaches by reflection.
#pragma once

#include "framework/wnd.h"

class CButton : public CWnd {
public:
    // Paints an owner-drawn button; the default paints nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

protected:
    DECLARE_MESSAGE_MAP()
};
