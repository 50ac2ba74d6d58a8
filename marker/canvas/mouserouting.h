// State of the mouse router (OverlayCanvas::OnMouseHook) that lives as long
// as the program.
#pragma once

// The left button went down while a drawing tool was active and has not
// come up since: a right release then does not switch drawing off.
extern bool g_bLeftButtonDown;
// The right button went down where the router took it away from the system
// (outside the toolbar, drawing on) and has not come up since: its release
// is the router's too, wherever it happens, so that a release over the
// toolbar opens no menu there.
extern bool g_bRightPressTaken;
