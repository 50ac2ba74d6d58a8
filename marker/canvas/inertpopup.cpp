/*
 * Restyles an existing window; SWP_FRAMECHANGED makes Windows recompute its cached frame.
 */
#include "canvas/inertpopup.h"

void MakeInertPopup(CWnd& wnd)
{
    wnd.ModifyStyle(WS_CAPTION | WS_THICKFRAME, WS_DISABLED, SWP_FRAMECHANGED);
    wnd.ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED);
}
