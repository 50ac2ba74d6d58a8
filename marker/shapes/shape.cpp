/*
 * Builds round-capped line regions and supplies the default painting and coverage steps of a
 * stroke. Both go through the virtual CreateRegion: Paint fills that region, while UpdateCoverage
 * asks GetBounds, clears the area laid last time and calls LayCoverage. m_rcCovered carries that
 * area from one call to the next, so successive calls need the same mask.
 */
#include "shapes/shape.h"

#include "framework/dc.h"
#include "framework/gdiobjects.h"
#include "shapes/smoothcoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

RECT MakeOrderedRect(int x1, int y1, int x2, int y2)
{
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

HRGN MakeLineRegion(int x1, int y1, int x2, int y2, int width)
{
    const int half = width / 2;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const double len = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double k = half + 0.5;
    int px = 0;
    int py = 0;
    if (len != 0) {
        px = static_cast<int>((-dy / len) * k);
        py = static_cast<int>((dx / len) * k);
    }

    CRgn band;
    if (px == 0 && py == 0) {
        band.CreateRectRgn(0, 0, 0, 0);
    } else {
        const POINT corners[4] = {
            {x1 - px, y1 - py}, {x1 + px, y1 + py}, {x2 + px, y2 + py}, {x2 - px, y2 - py}};
        band.CreatePolygonRgn(corners, 4, WINDING);
    }

    if (width % 2 != 0 && (px != 0 || py != 0)) {
        // The band above is 2 * half wide, one short of an odd width (the
        // caps are already 2 * half + 1): add its copy moved one pixel
        // across the line, which makes it exactly `width`, centred.
        CRgn moved;
        moved.CreateRectRgn(0, 0, 0, 0);
        moved.CopyRgn(band);
        // A flat line grows downwards: at width 13 the band holds rows y - 6 to y + 5, and the
        // copy adds y + 6.
        const bool flat = std::abs(dx) >= std::abs(dy);
        ::OffsetRgn(moved, flat ? 0 : 1, flat ? 1 : 0);
        band.CombineRgn(band, moved, RGN_OR);
    }

    CRgn cap;
    cap.CreateEllipticRgn(x1 - half, y1 - half, x1 + half + 1, y1 + half + 1);
    band.CombineRgn(band, cap, RGN_OR);
    if (dx != 0 || dy != 0) {
        cap.CreateEllipticRgn(x2 - half, y2 - half, x2 + half + 1, y2 + half + 1);
        band.CombineRgn(band, cap, RGN_OR);
    }
    return static_cast<HRGN>(band.Detach());
}

void Shape::SetColorAndWidth(COLORREF color, int width)
{
    m_crColor = color;
    m_nWidth = width;
}

void Shape::SetKeyColor(COLORREF key) { m_crKey = key; }

COLORREF Shape::GetColor() { return m_crColor; }

HRGN Shape::Paint(CDC& dc)
{
    CBrush brush(m_crColor);
    CRgn region = CRgn::FromHandle(CreateRegion());
    dc.FillRgn(&region, &brush);
    return static_cast<HRGN>(region.Detach());
}

RECT Shape::UpdateCoverage(CoverageMask& mask)
{
    RECT bounds;
    GetBounds(bounds);
    // One more pixel for the soft fringe.
    ::InflateRect(&bounds, 1, 1);
    RECT changed;
    ::UnionRect(&changed, &m_rcCovered, &bounds);
    // Laying does not lower a pixel, so old ink must be cleared first. m_rcCovered is replaced
    // last because the union and this clearing need its old value.
    mask.Clear(m_rcCovered);
    LayCoverage(mask, bounds);
    m_rcCovered = bounds;
    return changed;
}

void Shape::LayCoverage(CoverageMask& mask, const RECT& clip)
{
    const CRgn region = CRgn::FromHandle(CreateRegion());
    LayRegion(mask, region, clip);
}

RECT Shape::GrownBounds(int a, int b, int c, int d) const
{
    const RECT r = MakeOrderedRect(a, b, c, d);
    // Width 10 gives m = 6: a disc at 100 reaches pixel 105, which the exclusive right edge 106
    // just includes.
    const int m = m_nWidth / 2 + 1;
    return RECT{r.left - m, r.top - m, r.right + m, r.bottom + m};
}
