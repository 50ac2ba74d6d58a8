// The window of one tile: a disabled, always-on-top popup owned by the
// canvas window over one square of the desktop, shaped by what shows in
// that square and painted from the canvas's image of the screen. A tile
// gets one when something first shows in its square, so the number of
// windows follows where was drawn, not the size of the desktop or of the
// tiles.
#pragma once

#include "framework/afxwin.h"
#include "framework/criticalsection.h"

// What the tiles share with their canvas.
struct TileSource {
    CWnd& canvas;            // owns the tile windows, which stay just above it
    CDC& image;              // what the screen shows, in screen coordinates
    const HCURSOR& cursor;   // the tool's cursor, or none
    CCriticalSection& lock;  // held while the image is read
};

class TileWindow : public CDialog {
public:
    // Creates the window over `area` (screen coordinates) with `shape`
    // (window coordinates, taken over), shown directly above the canvas:
    // below the toolbar and whatever else was above the canvas.
    TileWindow(const TileSource& source, const RECT& area, HRGN shape);

protected:
    void OnPaint();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    TileSource m_source;
    POINT m_origin;
};
