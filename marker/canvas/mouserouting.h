// State of the mouse router (OverlayCanvas::OnMouseHook) that lives as long
// as the program.
#pragma once

// The left button went down while a drawing tool was active and has not
// come up since: a right release then does not switch drawing off.
extern bool g_bLeftButtonDown;
