/*
 * Keeps the start and end of a drag and builds regions or smooth coverage from them on demand.
 * Begin, DragTo, End and SetConstrained only move the points; Follow derives the end from the raw
 * pointer, through the virtual Constrain while the constraint is on. The drawing methods then read
 * the start and end, mostly as an ordered box.
 */
#include "shapes/twopointshapes.h"

#include "shapes/smoothcoverage.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Zero counts as positive, so a purely vertical or horizontal drag still opens into a square.
int SignOf(int value) { return value < 0 ? -1 : 1; }
}  // namespace

void TwoPointShape::Begin(int x, int y) { m_ptStart = m_ptEnd = m_ptPointer = POINT{x, y}; }

void TwoPointShape::DragTo(int x, int y) { Follow(x, y); }

void TwoPointShape::End(int x, int y) { Follow(x, y); }

void TwoPointShape::SetConstrained(bool constrained)
{
    m_bConstrained = constrained;
    // Works from the stored raw pointer, so the shape changes without a mouse move and lifting the
    // constraint restores the unconstrained end.
    Follow(m_ptPointer.x, m_ptPointer.y);
}

void TwoPointShape::Follow(int x, int y)
{
    m_ptPointer = POINT{x, y};
    m_ptEnd = m_bConstrained ? Constrain(m_ptPointer) : m_ptPointer;
}

POINT TwoPointShape::Constrain(POINT pointer) const
{
    const int dx = pointer.x - m_ptStart.x;
    const int dy = pointer.y - m_ptStart.y;
    const int side = std::max(std::abs(dx), std::abs(dy));
    // Each axis keeps its own direction: from (10, 10) to (40, -2) the side is 30 and the end (40,
    // -20).
    return POINT{m_ptStart.x + SignOf(dx) * side, m_ptStart.y + SignOf(dy) * side};
}

POINT LineShape::Constrain(POINT pointer) const
{
    const int dx = pointer.x - m_ptStart.x;
    const int dy = pointer.y - m_ptStart.y;
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    // Within 22.5 degrees of an axis (tan 22.5 = 0.414, as 5 / 12): along it.
    if (ay * 12 <= ax * 5)
        return POINT{pointer.x, m_ptStart.y};
    if (ax * 12 <= ay * 5)
        return POINT{m_ptStart.x, pointer.y};
    // The mean of both distances is the pointer's projection onto the diagonal: offsets 100 and 60
    // both become 80.
    const int half = (ax + ay) / 2;
    return POINT{m_ptStart.x + SignOf(dx) * half, m_ptStart.y + SignOf(dy) * half};
}

void TwoPointShape::GetBounds(RECT& out)
{
    out = GrownBounds(m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y);
}

RECT TwoPointShape::OrderedBox() const
{
    return MakeOrderedRect(m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y);
}

int TwoPointShape::HalfWidthUp() const { return m_nWidth - m_nWidth / 2; }

void TwoPointShape::LayEllipseCoverage(CoverageMask& mask, const RECT& clip, double halfThickness) const
{
    const RECT r = OrderedBox();
    // The end pixels count in full, hence the + 1: left 10 and right 20 give centre 15.5 and
    // radius 5.5.
    const InkPoint centre{(r.left + r.right + 1) / 2.0, (r.top + r.bottom + 1) / 2.0};
    LayEllipse(mask, centre, (r.right + 1 - r.left) / 2.0, (r.bottom + 1 - r.top) / 2.0, halfThickness, clip);
}

void LineShape::LayCoverage(CoverageMask& mask, const RECT& clip)
{
    LayCapsule(mask, CentreOf(m_ptStart), CentreOf(m_ptEnd), m_nWidth / 2.0, clip);
}

void EllipseShape::LayCoverage(CoverageMask& mask, const RECT& clip)
{
    LayEllipseCoverage(mask, clip, m_nWidth / 2.0);
}

void FilledEllipseShape::LayCoverage(CoverageMask& mask, const RECT& clip)
{
    LayEllipseCoverage(mask, clip, 0);
}

HRGN LineShape::CreateRegion()
{
    return MakeLineRegion(m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y, m_nWidth);
}

namespace {
// outer XOR inner; inner boxes whose corners cross are swapped by the
// region functions themselves, and the XOR keeps whatever that gives.
HRGN Ring(HRGN outer, HRGN inner)
{
    ::CombineRgn(outer, outer, inner, RGN_XOR);
    ::DeleteObject(inner);
    // The result lives in the outer handle, which passes to the caller; the inner one is already
    // deleted.
    return outer;
}
}  // namespace

HRGN RectangleShape::CreateRegion()
{
    const RECT r = OrderedBox();
    const int h = HalfWidthUp();
    // Region rectangles leave out their right and bottom edges. With left 100, right 200 and h 3
    // the sides cover 97 to 102 and 196 to 201, six pixels each.
    return Ring(::CreateRectRgn(r.left - h, r.top - h, r.right + h - 1, r.bottom + h - 1),
                ::CreateRectRgn(r.left + h, r.top + h, r.right - h - 1, r.bottom - h - 1));
}

HRGN FilledRectangleShape::CreateRegion()
{
    const RECT r = OrderedBox();
    return ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

HRGN EllipseShape::CreateRegion()
{
    const RECT r = OrderedBox();
    const int h = HalfWidthUp();
    return Ring(::CreateEllipticRgn(r.left - h, r.top - h, r.right + h + 1, r.bottom + h + 1),
                ::CreateEllipticRgn(r.left + h, r.top + h, r.right - h + 1, r.bottom - h + 1));
}

HRGN FilledEllipseShape::CreateRegion()
{
    const RECT r = OrderedBox();
    return ::CreateEllipticRgn(r.left, r.top, r.right + 1, r.bottom + 1);
}
