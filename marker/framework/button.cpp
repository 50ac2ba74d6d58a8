/*
 * Routes the reflected draw request to DrawItem, which derived buttons override.
 */
#include "framework/button.h"

#include "framework/controlmessages.h"

BEGIN_MESSAGE_MAP(CButton, CWnd)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
