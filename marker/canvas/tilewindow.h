// The window of one tile: a disabled, always-on-top layered popup owned by
// the canvas window over one square of the desktop. It shows its square of
// the canvas's picture with per-pixel alpha (premultiplied, through
// UpdateLayeredWindow), and its window region is what shows in that square:
// clicks pass exactly outside the ink (Wine hands clicks at alpha 0 to the
// window; the region lets them through there as Windows does). A tile
// gets one when something first shows in its square, so the number of
// windows follows where was drawn, not the size of the desktop or of the
// tiles.
#pragma once

#include "canvas/inkimage.h"
#include "framework/afxwin.h"
#include "framework/criticalsection.h"
#include "framework/dibsection.h"

// What the tiles share with their canvas.
struct TileSource {
    CWnd& canvas;            // owns the tile windows, which stay just above it
    const InkImage& image;   // what the screen shows, in screen coordinates
    const HCURSOR& cursor;   // the tool's cursor, or none
    CCriticalSection& lock;  // held while the image is read
};

class TileWindow : public CDialog {
public:
    // Creates the window over `area` (screen coordinates) with `shape`
    // (window coordinates, taken over), showing the image there, directly
    // above the canvas: below the toolbar and whatever else was above the
    // canvas.
    TileWindow(const TileSource& source, const RECT& area, HRGN shape);

    // Shows the image's pixels of `dirty` (screen coordinates, within the
    // square) again; the rest of the square keeps what it showed.
    void Present(const RECT& dirty);

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    TileSource m_source;
    RECT m_rcArea;
    // The square premultiplied, as UpdateLayeredWindow takes it; kept, so
    // that a change costs what it covers.
    DibSection m_premultiplied;
    CDC m_dcPremultiplied;
};
