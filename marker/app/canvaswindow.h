// Making a canvas's window: inert, always on top, over every monitor.
#pragma once

#include "canvas/overlaycanvas.h"

#include <windows.h>

// Creates `canvas`'s window over `desktop` (the virtual screen), one pixel
// wider and taller than it reaches, at the top of the always-on-top windows.
void CreateCanvasWindow(OverlayCanvas& canvas, const RECT& desktop);
