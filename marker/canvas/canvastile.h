// One tile of the canvas: one square of the desktop, with the drawn region
// within it and the part of the stroke in progress that reached it. What
// shows there is the drawn region with the stroke added (or, for an
// erasing stroke, cut out); the tile gives that shape to a window of its
// own (TileWindow), made when the square first shows something, so that
// the cost of shaping and painting follows what lies in this square only.
#pragma once

#include "canvas/tilewindow.h"
#include "framework/afxwin.h"

#include <memory>

class CanvasTile {
public:
    CanvasTile(const TileSource& source, const RECT& area);

    const RECT& Area() const { return m_rcArea; }
    // The tile's window once something showed here, else none.
    TileWindow* Window() const { return m_window.get(); }

    // Whether some of the stroke in progress lies here (never an empty
    // region).
    bool HasStroke() const { return m_rgnStroke.GetSafeHandle() != nullptr; }
    // Adds `added` (screen coordinates) to the stroke within this tile;
    // false when none of it lies here.
    bool AddToStroke(HRGN added);
    // Makes the stroke within this tile `stroke` ∩ the tile; false when
    // that is what it was already.
    bool SetStroke(HRGN stroke);
    // The stroke within this tile (HasStroke only): filled into `image`
    // with `pixel`, and its bounds.
    void FillStroke(InkImage& image, std::uint32_t pixel);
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

    // Shows the drawn region with the stroke added, or cut out when
    // `erasing`: the window takes that shape (an empty one when nothing
    // shows); it is made when the square first shows something. The window
    // keeps its pixels: the caller shows what changed (InvalidateArea).
    void ApplyShape(bool erasing);
    // Shows the image again where `area` (screen coordinates) meets the tile.
    void InvalidateArea(const RECT& area);
    // The drawn region within this tile, in screen coordinates.
    const CRgn& Drawn() const { return m_rgnDrawn; }

private:
    TileSource m_source;
    RECT m_rcArea;
    CRgn m_rgnDrawn;
    CRgn m_rgnStroke;  // none while no stroke has reached this tile
    std::unique_ptr<TileWindow> m_window;
};
