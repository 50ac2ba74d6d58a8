// One tile of the canvas: a disabled, always-on-top popup owned by the
// canvas window over one square of the desktop. Its window shape is the
// drawn region within its square, with the stroke in progress added (or,
// for an erasing stroke, cut out), so that the cost of shaping and painting
// it follows what lies in this square only. It paints from the canvas's
// image of what is on screen.
#pragma once

#include "framework/afxwin.h"
#include "framework/criticalsection.h"

// What the tiles share with their canvas.
struct TileSource {
    CDC& image;              // what the screen shows, in screen coordinates
    const HCURSOR& cursor;   // the tool's cursor, or none
    CCriticalSection& lock;  // held while the image is read
};

class CanvasTile : public CDialog {
public:
    CanvasTile(const TileSource& source, const RECT& area);

    // Creates the window, owned by `canvas` (so that it stays above it),
    // over its square, shown with an empty shape.
    void CreateOwnedBy(CWnd& canvas);
    const RECT& Area() const { return m_rcArea; }

    // Whether some of the stroke in progress lies here (never an empty
    // region).
    bool HasStroke() const { return m_rgnStroke.GetSafeHandle() != nullptr; }
    // Adds `added` (screen coordinates) to the stroke within this tile;
    // false when none of it lies here.
    bool AddToStroke(HRGN added);
    // Makes the stroke within this tile `stroke` ∩ the tile; false when
    // that is what it was already.
    bool SetStroke(HRGN stroke);
    // The stroke within this tile (HasStroke only): filled into `dc`
    // (screen coordinates), and its bounds.
    void FillStroke(CDC& dc, CBrush& brush);
    RECT StrokeBounds() const;
    // Makes the stroke part of the drawing: added, or cut out when erasing.
    void CommitStroke(bool erasing);
    void DropStroke();
    // Forgets the drawing and the stroke; false when there was neither.
    bool Clear();
    // The drawing within this tile becomes `drawn` ∩ the tile.
    void SetDrawn(HRGN drawn);
    // Makes the drawn region within `area` (screen coordinates) what
    // `drawn` holds there (undo and redo).
    void ReplaceDrawn(const RECT& area, HRGN drawn);

    // Gives the window its shape: the drawn region with the stroke added,
    // or cut out when `erasing`.
    void ApplyShape(bool erasing);
    // Repaints the part of `area` (screen coordinates) that lies here.
    void InvalidateArea(const RECT& area);
    // The drawn region within this tile, in screen coordinates.
    const CRgn& Drawn() const { return m_rgnDrawn; }

protected:
    void OnPaint();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    TileSource m_source;
    RECT m_rcArea;
    CRgn m_rgnDrawn;
    CRgn m_rgnStroke;  // none while no stroke has reached this tile
};
