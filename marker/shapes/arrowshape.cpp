/*
 * Turns the press point, release point and pen width into an arrow. Layout works out the geometry
 * once for all uses: GetBounds, CreateRegion and LayCoverage each start from its Outline, so they
 * agree on where shaft and head lie. A drag of no length becomes a dot, a short one a head alone,
 * and a longer one a shaft that stops at the middle of the head's base.
 */
#include "shapes/arrowshape.h"

#include "framework/displayscale.h"
#include "framework/gdiobjects.h"
#include "shapes/smoothcoverage.h"

#include <algorithm>
#include <cmath>

namespace {
// tan(27 degrees): half the base of the head per pixel of its length.
constexpr double kHalfBasePerLength = 0.5095;

POINT Rounded(double x, double y) { return POINT{std::lround(x), std::lround(y)}; }
}  // namespace

// A pen 5 pixels wide gives 20 pixels plus the 8 scaled to the dpi.
int ArrowShape::HeadLength(int width, UINT dpi) { return 4 * width + ScaleToDpi(8, dpi); }

ArrowShape::Outline ArrowShape::Layout() const
{
    Outline outline{m_ptStart, m_ptEnd, {m_ptEnd, m_ptEnd, m_ptEnd}, false, true};
    const double dx = m_ptEnd.x - m_ptStart.x;
    const double dy = m_ptEnd.y - m_ptStart.y;
    const double length = std::hypot(dx, dy);
    // Leaves the outline as a dot and keeps the divisions below from dividing by zero.
    if (length == 0)
        return outline;
    outline.dot = false;
    // A drag shorter than the head still gets the whole head, pointing the
    // way the drag went, and no shaft behind it.
    const double head = HeadLength(m_nWidth, m_nDpi);
    const double ux = dx / length;
    const double uy = dy / length;
    const double baseX = m_ptEnd.x - ux * head;
    const double baseY = m_ptEnd.y - uy * head;
    const double half = head * kHalfBasePerLength;
    outline.hasShaft = length > head;
    outline.shaftEnd = Rounded(baseX, baseY);
    // (-uy, ux) is the drag's direction turned by a right angle. From (0,0) to (100,0) with a head
    // of 40, the base is at (60,0) and half is 20.38, so the corners are (60,20) and (60,-20).
    outline.head[1] = Rounded(baseX - uy * half, baseY + ux * half);
    outline.head[2] = Rounded(baseX + uy * half, baseY - ux * half);
    return outline;
}

void ArrowShape::GetBounds(RECT& out)
{
    const Outline outline = Layout();
    RECT box = MakeOrderedRect(m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y);
    // The head can reach outside the box of the two points: a level drag has no height, yet its
    // corners lie above and below it, and a short drag has its base behind the press point.
    for (const POINT& corner : outline.head) {
        box.left = std::min(box.left, corner.x);
        box.top = std::min(box.top, corner.y);
        box.right = std::max(box.right, corner.x);
        box.bottom = std::max(box.bottom, corner.y);
    }
    out = GrownBounds(box.left, box.top, box.right, box.bottom);
}

HRGN ArrowShape::CreateRegion()
{
    const Outline outline = Layout();
    if (outline.dot)
        return MakeLineRegion(m_ptStart.x, m_ptStart.y, m_ptStart.x, m_ptStart.y, m_nWidth);
    CRgn arrow;
    arrow.CreatePolygonRgn(outline.head, 3, WINDING);
    if (outline.hasShaft) {
        CRgn shaft = CRgn::FromHandle(
            MakeLineRegion(m_ptStart.x, m_ptStart.y, outline.shaftEnd.x, outline.shaftEnd.y, m_nWidth));
        arrow.CombineRgn(arrow, shaft, RGN_OR);
    }
    return static_cast<HRGN>(arrow.Detach());
}

void ArrowShape::LayCoverage(CoverageMask& mask, const RECT& clip)
{
    const Outline outline = Layout();
    // For a dot both ends of the capsule are the press point, which makes it a disc.
    if (outline.dot || outline.hasShaft)
        LayCapsule(mask, CentreOf(m_ptStart), CentreOf(outline.dot ? m_ptStart : outline.shaftEnd),
                   m_nWidth / 2.0, clip);
    if (outline.dot)
        return;
    CRgn head;
    head.CreatePolygonRgn(outline.head, 3, WINDING);
    LayRegion(mask, head, clip);
}
