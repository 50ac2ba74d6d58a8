#include "canvas/canvastile.h"

namespace {
CRgn EmptyRegion()
{
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    return region;
}
}  // namespace

CanvasTile::CanvasTile(const TileSource& source, const RECT& area)
    : m_source(source), m_rcArea(area), m_rgnDrawn(EmptyRegion())
{
}

bool CanvasTile::AddToStroke(HRGN added)
{
    CRgn part;
    part.CreateRectRgnIndirect(m_rcArea);
    if (part.CombineRgn(part, added, RGN_AND) == NULLREGION)
        return false;
    if (HasStroke())
        m_rgnStroke.CombineRgn(m_rgnStroke, part, RGN_OR);
    else
        m_rgnStroke = std::move(part);
    return true;
}

bool CanvasTile::SetStroke(HRGN stroke)
{
    CRgn part;
    part.CreateRectRgnIndirect(m_rcArea);
    if (part.CombineRgn(part, stroke, RGN_AND) == NULLREGION) {
        const bool had = HasStroke();
        m_rgnStroke.DeleteObject();
        return had;
    }
    // EqualRgn may call equal pixel sets different (their rectangle lists
    // differ): that costs a needless repaint, never a wrong one.
    const bool same = HasStroke() && ::EqualRgn(part, m_rgnStroke);
    m_rgnStroke = std::move(part);
    return !same;
}

void CanvasTile::FillStroke(InkImage& image, std::uint32_t pixel) { image.FillRegion(m_rgnStroke, pixel); }

RECT CanvasTile::StrokeBounds() const
{
    RECT box;
    m_rgnStroke.GetRgnBox(&box);
    return box;
}

void CanvasTile::CommitStroke(bool erasing)
{
    m_rgnDrawn.CombineRgn(m_rgnDrawn, m_rgnStroke, erasing ? RGN_DIFF : RGN_OR);
    m_rgnStroke.DeleteObject();
}

void CanvasTile::DropStroke() { m_rgnStroke.DeleteObject(); }

bool CanvasTile::Clear()
{
    RECT box;
    const bool had = HasStroke() || m_rgnDrawn.GetRgnBox(&box) != NULLREGION;
    m_rgnDrawn = EmptyRegion();
    m_rgnStroke.DeleteObject();
    return had;
}

void CanvasTile::SetDrawn(HRGN drawn)
{
    m_rgnDrawn.CreateRectRgnIndirect(m_rcArea);
    m_rgnDrawn.CombineRgn(m_rgnDrawn, drawn, RGN_AND);
}

void CanvasTile::ReplaceDrawn(const RECT& area, HRGN drawn)
{
    RECT here;
    if (!::IntersectRect(&here, &area, &m_rcArea))
        return;
    CRgn inside;
    inside.CreateRectRgnIndirect(here);
    m_rgnDrawn.CombineRgn(m_rgnDrawn, inside, RGN_DIFF);
    inside.CombineRgn(inside, drawn, RGN_AND);
    m_rgnDrawn.CombineRgn(m_rgnDrawn, inside, RGN_OR);
}

// A layered window is never painted: its new shape needs no repaint.
void CanvasTile::ApplyShape(bool erasing)
{
    CRgn shape = EmptyRegion();
    const int kind = HasStroke() ? shape.CombineRgn(m_rgnDrawn, m_rgnStroke, erasing ? RGN_DIFF : RGN_OR)
                                 : shape.CopyRgn(m_rgnDrawn);
    // A square that never showed anything has no window. One that did keeps
    // its window, empty: destroying tile windows made Wine 8 lose other
    // tile windows from the screen.
    if (kind == NULLREGION && !m_window)
        return;
    shape.OffsetRgn(-m_rcArea.left, -m_rcArea.top);
    const HRGN handed = static_cast<HRGN>(shape.Detach());
    if (m_window)
        m_window->SetWindowRgn(handed, FALSE);
    else
        m_window = std::make_unique<TileWindow>(m_source, m_rcArea, handed);
}

void CanvasTile::InvalidateArea(const RECT& area)
{
    if (m_window)
        m_window->Present(area);
}
