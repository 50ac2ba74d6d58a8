// A stroke: turns a drag into a region of pixels and fills that region in
// its colour (crisp ink), or into how much of each pixel it covers (smooth
// ink). Every region a shape returns belongs to the caller.
#pragma once

#include <windows.h>

class CDC;
class CoverageMask;

// (min x, min y, max x, max y) of two corners given in any order.
RECT MakeOrderedRect(int x1, int y1, int x2, int y2);

// A segment `width` pixels thick with round caps (discs of diameter
// 2 * (width / 2) + 1 on its ends). A zero-length segment is one disc.
HRGN MakeLineRegion(int x1, int y1, int x2, int y2, int width);

class Shape {
public:
    Shape() = default;
    virtual ~Shape() = default;
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    virtual void SetColorAndWidth(COLORREF color, int width);
    virtual void SetKeyColor(COLORREF key);
    // The display scale of the monitor the stroke begins on, for the parts
    // of a shape that are not sized by the width alone.
    void SetDpi(UINT dpi) { m_nDpi = dpi; }
    // Shift held: lines and arrows keep to multiples of 45 degrees,
    // rectangles and ellipses to squares and circles, from the next point
    // on. Freehand strokes ignore it.
    virtual void SetConstrained(bool) {}
    virtual COLORREF GetColor();
    virtual void Begin(int x, int y) = 0;
    virtual void DragTo(int x, int y) = 0;
    virtual void End(int x, int y) = 0;
    // Covers every pixel the shape's region can hold.
    virtual void GetBounds(RECT& out) = 0;
    virtual HRGN CreateRegion() = 0;
    // For shapes that only grow (freehand strokes): what Begin, DragTo and
    // End added since the last call, as a region for the caller, so that a
    // long stroke is redrawn piece by piece. nullptr for shapes that are
    // made afresh on every change (redraw CreateRegion's region instead).
    virtual HRGN TakeAddedRegion() { return nullptr; }
    // Fills the shape's region into `dc` in the shape's colour and returns
    // that region.
    virtual HRGN Paint(CDC& dc);
    // Smooth ink: brings `mask` up to date with the shape's coverage (how
    // much of each pixel its true geometry covers) and returns the
    // rectangle in which the mask changed.
    virtual RECT UpdateCoverage(CoverageMask& mask);

protected:
    // Lays the coverage of the shape as it is now into `mask` within
    // `clip`. By default its region, wholly covered: the rectangles' edges
    // lie on pixel borders.
    virtual void LayCoverage(CoverageMask& mask, const RECT& clip);

    // The bounds rule of every shape: the ordered box of (a, b)-(c, d)
    // grown by half the width plus one on every side.
    RECT GrownBounds(int a, int b, int c, int d) const;

    COLORREF m_crKey = 0;
    COLORREF m_crColor = 0;
    int m_nWidth = 0;
    UINT m_nDpi = 96;
    // Where the coverage was last laid.
    RECT m_rcCovered{0, 0, 0, 0};
};
