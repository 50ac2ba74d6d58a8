/*
 * Gathers the positions of a drag into a stroke, in one of two ways chosen by m_bSmooth. A plain
 * stroke unites a line region per move into m_hrgnStroke, and into m_hrgnAdded until
 * TakeAddedRegion collects it. A smooth stroke only stores points, leaving the regions empty, and
 * UpdateCoverage lays a curve through them into a mask, piece by piece. Begin comes first, then
 * DragTo for the moves, then End. EraserShape is the same stroke in the key colour with a wider
 * pen.
 */
#include "shapes/freehandshape.h"

#include <algorithm>
#include <cmath>

FreehandShape::~FreehandShape()
{
    if (m_hrgnStroke)
        ::DeleteObject(m_hrgnStroke);
    if (m_hrgnAdded)
        ::DeleteObject(m_hrgnAdded);
}

void FreehandShape::Begin(int x, int y)
{
    if (m_hrgnStroke)
        ::DeleteObject(m_hrgnStroke);
    // CombineRgn needs an existing region as its destination, so the stroke starts as an empty
    // one.
    m_hrgnStroke = ::CreateRectRgn(0, 0, 0, 0);
    m_rcBounds = RECT{x, y, x, y};
    m_ptLast = POINT{x, y};
    // A click without a move must still leave a mark: the plain stroke gets a line of no length
    // here, while UpdateCoverage turns a lone point into a dot.
    if (m_bSmooth)
        m_points.push_back(CentreOf(POINT{x, y}));
    else
        DragTo(x, y);
}

void FreehandShape::DragTo(int x, int y)
{
    m_rcBounds.left = std::min<LONG>(m_rcBounds.left, x);
    m_rcBounds.top = std::min<LONG>(m_rcBounds.top, y);
    m_rcBounds.right = std::max<LONG>(m_rcBounds.right, x);
    m_rcBounds.bottom = std::max<LONG>(m_rcBounds.bottom, y);
    if (m_bSmooth) {
        // A repeated position would add a segment of no length and shorten the tangents beside it,
        // changing the curve.
        if (x != m_ptLast.x || y != m_ptLast.y)
            m_points.push_back(CentreOf(POINT{x, y}));
        m_ptLast = POINT{x, y};
        return;
    }
    HRGN segment = MakeLineRegion(m_ptLast.x, m_ptLast.y, x, y, m_nWidth);
    ::CombineRgn(m_hrgnStroke, m_hrgnStroke, segment, RGN_OR);
    // The segment is either merged and deleted or kept as the new m_hrgnAdded, so it has one owner
    // in both cases.
    if (m_hrgnAdded) {
        ::CombineRgn(m_hrgnAdded, m_hrgnAdded, segment, RGN_OR);
        ::DeleteObject(segment);
    } else {
        m_hrgnAdded = segment;
    }
    m_ptLast = POINT{x, y};
}

void FreehandShape::End(int x, int y)
{
    DragTo(x, y);
    m_ptLast = POINT{-1, -1};
    // Lets the next UpdateCoverage lay the last segment for good.
    m_bEnded = true;
}

void FreehandShape::GetBounds(RECT& out)
{
    out = GrownBounds(m_rcBounds.left, m_rcBounds.top, m_rcBounds.right, m_rcBounds.bottom);
}

// The caller gets its own copy, which later moves do not change.
HRGN FreehandShape::CreateRegion()
{
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, m_hrgnStroke, nullptr, RGN_COPY);
    return copy;
}

// Ownership passes to the caller, and the next DragTo starts a new region. With nothing added the
// result is an empty region, not null.
HRGN FreehandShape::TakeAddedRegion()
{
    HRGN added = m_hrgnAdded ? m_hrgnAdded : ::CreateRectRgn(0, 0, 0, 0);
    m_hrgnAdded = nullptr;
    return added;
}

std::vector<FreehandShape::Piece> FreehandShape::PiecesOf(std::size_t segment) const
{
    const double radius = m_nWidth / 2.0;
    // Needs at least one point, or the subtraction wraps around. At the ends of the stroke the
    // missing neighbour is replaced by the end point itself; with a lone point all four are equal
    // and the result is one piece of no length, the dot.
    const std::size_t last = m_points.size() - 1;
    const InkPoint p1 = m_points[segment];
    const InkPoint p2 = m_points[std::min(segment + 1, last)];
    const InkPoint p0 = m_points[segment > 0 ? segment - 1 : segment];
    const InkPoint p3 = m_points[std::min(segment + 2, last)];
    // Tangents of the uniform Catmull-Rom spline.
    const InkPoint m1{(p2.x - p0.x) / 2, (p2.y - p0.y) / 2};
    const InkPoint m2{(p3.x - p1.x) / 2, (p3.y - p1.y) / 2};
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // Pieces are about 3 pixels long: a length of 10 gives 4, a length of 0 gives 1, and beyond 96
    // the count stays at 32 while the pieces grow.
    const int count = std::clamp(static_cast<int>(std::ceil(length / 3)), 1, 32);
    std::vector<Piece> pieces;
    InkPoint from = p1;
    for (int i = 1; i <= count; ++i) {
        const double t = double(i) / count;
        const double t2 = t * t;
        const double t3 = t2 * t;
        // Cubic Hermite weights. At t = 1 only h01 is left, so the last piece ends exactly on p2,
        // where the next segment starts; at t = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
        const double h00 = 2 * t3 - 3 * t2 + 1;
        const double h10 = t3 - 2 * t2 + t;
        const double h01 = -2 * t3 + 3 * t2;
        const double h11 = t3 - t2;
        const InkPoint to{h00 * p1.x + h10 * m1.x + h01 * p2.x + h11 * m2.x,
                          h00 * p1.y + h10 * m1.y + h01 * p2.y + h11 * m2.y};
        pieces.push_back(Piece{from, to, CapsuleBounds(from, to, radius)});
        from = to;
    }
    return pieces;
}

void FreehandShape::Lay(CoverageMask& mask, const Piece& piece, const RECT& clip) const
{
    LayCapsule(mask, piece.a, piece.b, m_nWidth / 2.0, clip);
}

// A segment is laid for good once the position after it is known (or the
// stroke ended); the last one is laid provisionally, and taken out again
// (cleared, with what was laid for good there laid again) before the next
// update.
RECT FreehandShape::UpdateCoverage(CoverageMask& mask)
{
    RECT changed{0, 0, 0, 0};
    if (m_points.empty())
        return changed;
    if (!::IsRectEmpty(&m_rcProvisional)) {
        mask.Clear(m_rcProvisional);
        // Compared inline: a long stroke has tens of thousands of pieces.
        const RECT& r = m_rcProvisional;
        for (const Piece& piece : m_laid) {
            const RECT& b = piece.bounds;
            if (b.left < r.right && r.left < b.right && b.top < r.bottom && r.top < b.bottom)
                Lay(mask, piece, r);
        }
        // The cleared area counts as changed even where the new curve no longer reaches it, so
        // that old ink there is redrawn too.
        changed = m_rcProvisional;
        m_rcProvisional = RECT{0, 0, 0, 0};
    }
    // Segments between positions; a lone position is one dot.
    const std::size_t segments = std::max<std::size_t>(m_points.size() - 1, 1);
    // With 4 points there are 3 segments. During the drag the first two are settled, but the third
    // bends once a fifth point changes its end tangent, so it stays provisional.
    const std::size_t settled = m_bEnded ? segments : segments - 1;
    for (; m_nLaidSegments < settled; ++m_nLaidSegments) {
        for (const Piece& piece : PiecesOf(m_nLaidSegments)) {
            Lay(mask, piece, piece.bounds);
            ::UnionRect(&changed, &changed, &piece.bounds);
            m_laid.push_back(piece);
        }
    }
    // After End nothing is provisional, so a further call with no new points returns an empty
    // rectangle.
    if (!m_bEnded) {
        for (const Piece& piece : PiecesOf(segments - 1)) {
            Lay(mask, piece, piece.bounds);
            ::UnionRect(&m_rcProvisional, &m_rcProvisional, &piece.bounds);
        }
        ::UnionRect(&changed, &changed, &m_rcProvisional);
    }
    return changed;
}

// The colour passed in is ignored, and a width of 10 becomes 14.
void EraserShape::SetColorAndWidth(COLORREF, int width)
{
    m_crColor = m_crKey;
    m_nWidth = width + 4;
}

void EraserShape::SetKeyColor(COLORREF key)
{
    m_crKey = key;
    // Sets the drawing colour as well, so the eraser has the new key whichever setter is called
    // first.
    m_crColor = key;
}
