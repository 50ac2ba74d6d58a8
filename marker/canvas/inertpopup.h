// The canvas, its tiles and the cursor window are popups that never take
// input: borderless, disabled (the mouse goes to the hook, not to them) and
// without a taskbar button.
#pragma once

#include "framework/afxwin.h"

void MakeInertPopup(CWnd& wnd);
