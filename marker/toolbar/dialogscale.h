// Keeps a dialog at the pixel layout it has on Windows at 96 DPI with the
// "MS Sans Serif" 8-point font (1.5 pixels per dialog unit across, 1.625
// down). Where the platform substitutes another font the dialog units come
// out larger (under Wine 1.75 across), and anything painted at fixed pixel
// positions would no longer line up with the controls.
#pragma once

#include <windows.h>

// Horizontal and vertical dialog base units at the reference scale: pixels
// per 4 units across and per 8 units down.
constexpr SIZE g_sizeReferenceBaseUnits = {6, 13};

// The dialog's actual base units, as the dialog manager applied them.
SIZE MeasureDialogBaseUnits(HWND dialog);

// Moves and sizes every child and the dialog's client area from the actual
// scale to the reference scale; does nothing when they already agree.
void LayOutAtReferenceScale(HWND dialog);
