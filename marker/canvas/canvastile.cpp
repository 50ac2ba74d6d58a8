#include "canvas/canvastile.h"

#include "canvas/inertpopup.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CanvasTile, CDialog)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
CRgn EmptyRegion()
{
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    return region;
}
}  // namespace

CanvasTile::CanvasTile(const TileSource& source, const RECT& area)
    : CDialog(IDD_OVERLAY_CANVAS), m_source(source), m_rcArea(area), m_rgnDrawn(EmptyRegion())
{
}

void CanvasTile::CreateOwnedBy(CWnd& canvas)
{
    Create(IDD_OVERLAY_CANVAS, &canvas);
    MakeInertPopup(*this);
    SetWindowRgn(::CreateRectRgn(0, 0, 0, 0), FALSE);
    SetWindowPos(HWND_TOPMOST, m_rcArea.left, m_rcArea.top, m_rcArea.right - m_rcArea.left,
                 m_rcArea.bottom - m_rcArea.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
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

void CanvasTile::FillStroke(CDC& dc, CBrush& brush) { dc.FillRgn(&m_rgnStroke, &brush); }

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

void CanvasTile::ApplyShape(bool erasing)
{
    CRgn shape = EmptyRegion();
    if (HasStroke())
        shape.CombineRgn(m_rgnDrawn, m_rgnStroke, erasing ? RGN_DIFF : RGN_OR);
    else
        shape.CopyRgn(m_rgnDrawn);
    shape.OffsetRgn(-m_rcArea.left, -m_rcArea.top);
    SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
}

void CanvasTile::InvalidateArea(const RECT& area)
{
    RECT here;
    if (!::IntersectRect(&here, &area, &m_rcArea))
        return;
    ::OffsetRect(&here, -m_rcArea.left, -m_rcArea.top);
    InvalidateRect(&here, FALSE);
}

void CanvasTile::OnPaint()
{
    CPaintDC dc(this);
    const RECT& update = dc.m_ps.rcPaint;
    CSingleLock lock(m_source.lock);
    dc.BitBlt(update.left, update.top, update.right - update.left, update.bottom - update.top,
              &m_source.image, m_rcArea.left + update.left,
              m_rcArea.top + update.top, SRCCOPY);
}

BOOL CanvasTile::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_source.cursor)
        return static_cast<BOOL>(Default());
    ::SetCursor(m_source.cursor);
    return TRUE;
}

BOOL CanvasTile::OnEraseBkgnd(CDC*) { return TRUE; }
