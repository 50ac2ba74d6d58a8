#include "canvas/overlaycanvas.h"

#include "canvas/mouserouting.h"
#include "res/resource.h"

namespace {
// The cursor resource of each drawing tool, indexed by ToolKind.
constexpr UINT kToolCursors[] = {0,
                                 IDCUR_ERASER,
                                 IDCUR_HIGHLIGHTER,
                                 IDCUR_LINE,
                                 IDCUR_RECTANGLE,
                                 IDCUR_FILLED_RECTANGLE,
                                 IDCUR_ELLIPSE,
                                 IDCUR_FILLED_ELLIPSE};

// Posted to the canvas when recorded events or a changed stroke wait.
constexpr UINT kInputPendingMessage = WM_APP + 1;

RECT Union(const RECT& a, const RECT& b)
{
    RECT both;
    ::UnionRect(&both, &a, &b);
    return both;
}

RECT VirtualScreen()
{
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
}  // namespace

BEGIN_MESSAGE_MAP(OverlayCanvas, CDialog)
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(kInputPendingMessage, OnInputPending)
END_MESSAGE_MAP()

OverlayCanvas::OverlayCanvas(CanvasHost& host) : CDialog(IDD_OVERLAY_CANVAS), m_host(host) {}

// The tiles go first (they paint from the images), then the contexts
// before their bitmaps; the dialog base destroys the window.
OverlayCanvas::~OverlayCanvas()
{
    m_tiles.clear();
    m_dcCommitted.DeleteDC();
    m_bmpCommitted.DeleteObject();
    m_dcScratch.DeleteDC();
    m_bmpScratch.DeleteObject();
}

BOOL OverlayCanvas::OnInitDialog()
{
    CDialog::OnInitDialog();
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    for (int tool = ToolEraser; tool <= ToolFilledEllipse; ++tool)
        m_hCursors[tool] = ::LoadCursorA(instance, MAKEINTRESOURCEA(kToolCursors[tool]));

    m_rcDesktop = VirtualScreen();
    {
        CClientDC screen(nullptr);
        const int width = m_rcDesktop.right - m_rcDesktop.left;
        const int height = m_rcDesktop.bottom - m_rcDesktop.top;
        m_dcCommitted.CreateCompatibleDC(&screen);
        m_dcScratch.CreateCompatibleDC(&screen);
        m_bmpCommitted.CreateCompatibleBitmap(&screen, width, height);
        m_bmpScratch.CreateCompatibleBitmap(&screen, width, height);
        m_dcCommitted.SelectObject(&m_bmpCommitted);
        m_dcScratch.SelectObject(&m_bmpScratch);
    }
    // Both images are addressed in screen coordinates.
    m_dcCommitted.SetViewportOrg(-m_rcDesktop.left, -m_rcDesktop.top);
    m_dcScratch.SetViewportOrg(-m_rcDesktop.left, -m_rcDesktop.top);

    SetWindowRgn(::CreateRectRgn(0, 0, 0, 0), TRUE);
    // Always on top before the tiles exist: the tiles it owns then stay
    // above it, and it stays in the always-on-top band when it is raised.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_grid = TileGrid(m_rcDesktop);
    const TileSource source{m_dcScratch, m_hToolCursor, m_lock};
    for (int index = 0; index < m_grid.Count(); ++index) {
        m_tiles.push_back(std::make_unique<CanvasTile>(source, m_grid.TileRect(index)));
        m_tiles.back()->CreateOwnedBy(*this);
    }
    ClearAll();
    return TRUE;
}

void OverlayCanvas::ClearAll()
{
    ProcessInput();
    {
        CSingleLock lock(m_lock);
        // Clearing an empty drawing is no change to undo.
        const CRgn drawn = DrawnIn(m_rcDesktop);
        RECT box{};
        const bool recorded = m_bKeepHistory && drawn.GetRgnBox(&box) != NULLREGION;
        DrawingPatch before;
        if (recorded)
            before = DrawingPatch::Capture(m_dcCommitted, drawn, box);
        m_dcCommitted.FillSolidRect(m_rcDesktop, m_crKey);
        m_dcScratch.FillSolidRect(m_rcDesktop, m_crKey);
        m_pStroke.reset();
        m_bStrokeOpen = false;
        for (auto& tile : m_tiles) {
            tile->Clear();
            tile->ApplyShape(false);
        }
        if (recorded)
            m_history.Record({std::move(before), {}});
    }
}

bool OverlayCanvas::Undo()
{
    ProcessInput();
    if (m_pStroke)
        return false;
    DrawingChange* change = m_history.Undo();
    if (!change)
        return false;
    if (!change->afterKept) {
        const RECT area = change->before.Bounds();
        m_history.KeepAfter(*change, DrawingPatch::Capture(m_dcCommitted, DrawnIn(area), area));
    }
    Restore(change->before);
    return true;
}

bool OverlayCanvas::Redo()
{
    ProcessInput();
    if (m_pStroke)
        return false;
    const DrawingChange* change = m_history.Redo();
    if (change)
        Restore(change->after);
    return change != nullptr;
}

void OverlayCanvas::Restore(const DrawingPatch& patch)
{
    CSingleLock lock(m_lock);
    patch.RestorePixels(m_dcCommitted);
    patch.RestorePixels(m_dcScratch);
    const CRgn drawn = patch.Region();
    const RECT& area = patch.Bounds();
    m_grid.ForEachTileIn(area, [&](int index) {
        CanvasTile& tile = *m_tiles[index];
        tile.ReplaceDrawn(area, drawn);
        tile.ApplyShape(false);
        tile.InvalidateArea(area);
    });
}

CRgn OverlayCanvas::DrawnIn(const RECT& area) const
{
    CRgn drawn;
    drawn.CreateRectRgn(0, 0, 0, 0);
    m_grid.ForEachTileIn(area, [&](int index) { drawn.CombineRgn(drawn, m_tiles[index]->Drawn(), RGN_OR); });
    CRgn inside;
    inside.CreateRectRgnIndirect(area);
    drawn.CombineRgn(drawn, inside, RGN_AND);
    return drawn;
}

void OverlayCanvas::SelectTool(ToolKind tool)
{
    ProcessInput();
    m_nTool = tool;
    m_hToolCursor = IsDrawingTool(tool) ? m_hCursors[tool] : nullptr;
    // The tiles, owned by the canvas, come up with it.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_host.RaiseToolbar();
    m_host.ShowCursorWindow(m_hToolCursor);
}

void OverlayCanvas::SetPen(COLORREF color, int width)
{
    ProcessInput();
    m_crPen = color;
    m_nPenWidth = width;
}

BOOL OverlayCanvas::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hToolCursor)
        return static_cast<BOOL>(Default());
    ::SetCursor(m_hToolCursor);
    return TRUE;
}

BOOL OverlayCanvas::OnEraseBkgnd(CDC*) { return TRUE; }

void OverlayCanvas::Record(StrokeEvent::Kind kind, POINT pt)
{
    m_input.push_back(StrokeEvent{kind, pt});
    ScheduleUpdate();
}

void OverlayCanvas::ScheduleUpdate()
{
    if (m_bUpdatePosted)
        return;
    m_bUpdatePosted = PostMessage(kInputPendingMessage) != FALSE;
}

LRESULT OverlayCanvas::OnInputPending(WPARAM, LPARAM)
{
    m_bUpdatePosted = false;
    ProcessInput();
    return 0;
}

void OverlayCanvas::ProcessInput()
{
    // A hook call made while these are applied records into a fresh list.
    while (!m_input.empty()) {
        std::vector<StrokeEvent> events;
        events.swap(m_input);
        for (const StrokeEvent& event : events) {
            switch (event.kind) {
            case StrokeEvent::Kind::Begin:
                BeginStroke(event.pt);
                break;
            case StrokeEvent::Kind::Drag:
                DragStroke(event.pt);
                break;
            case StrokeEvent::Kind::Commit:
                EndStroke(event.pt, true);
                break;
            case StrokeEvent::Kind::Discard:
                EndStroke(event.pt, false);
                break;
            }
        }
    }
    UpdateStroke();
}

void OverlayCanvas::BeginStroke(POINT pt)
{
    EndStroke(pt, false);
    m_pStroke = MakeShapeForTool(m_nTool);
    m_bStrokeOpen = m_pStroke != nullptr;
    if (!m_pStroke)
        return;
    m_pStroke->SetColorAndWidth(m_crPen, m_nPenWidth);
    m_pStroke->SetKeyColor(m_crKey);
    m_pStroke->Begin(pt.x, pt.y);
    m_rcShown = RECT{0, 0, 0, 0};
    m_bStrokeChanged = true;
    ScheduleUpdate();
}

void OverlayCanvas::DragStroke(POINT pt)
{
    if (!m_pStroke)
        return;
    m_pStroke->DragTo(pt.x, pt.y);
    m_bStrokeChanged = true;
    ScheduleUpdate();
}

void OverlayCanvas::EndStroke(POINT pt, bool commit)
{
    if (!m_pStroke)
        return;
    CSingleLock lock(m_lock);
    if (commit) {
        m_pStroke->End(pt.x, pt.y);
        m_bStrokeChanged = true;
        UpdateStroke();
        CommitStroke();
    } else {
        DiscardStroke();
    }
    m_pStroke.reset();
    m_bStrokeOpen = false;
    m_bStrokeChanged = false;
}

void OverlayCanvas::UpdateStroke()
{
    if (!m_pStroke || !m_bStrokeChanged)
        return;
    m_bStrokeChanged = false;
    CSingleLock lock(m_lock);
    const bool erasing = IsErasing();
    if (HRGN added = m_pStroke->TakeAddedRegion())
        ShowAddedPart(added, erasing);
    else
        ShowWholeStroke(erasing);
}

// A growing stroke: only the new part is painted and shaped.
void OverlayCanvas::ShowAddedPart(HRGN added, bool erasing)
{
    CRgn part = CRgn::FromHandle(added);
    RECT box;
    if (part.GetRgnBox(&box) == NULLREGION)
        return;
    if (!erasing) {
        CBrush pen(m_pStroke->GetColor());
        m_dcScratch.FillRgn(&part, &pen);
    }
    m_grid.ForEachTileIn(box, [&](int index) {
        CanvasTile& tile = *m_tiles[index];
        if (tile.AddToStroke(part)) {
            tile.ApplyShape(erasing);
            tile.InvalidateArea(box);
        }
    });
}

// A shape made afresh: the area it covered and covers now is redrawn, and
// the tiles whose part of it changed are shaped anew.
void OverlayCanvas::ShowWholeStroke(bool erasing)
{
    RECT bounds;
    m_pStroke->GetBounds(bounds);
    const RECT area = Union(m_rcShown, bounds);
    m_rcShown = bounds;
    CRgn stroke = CRgn::FromHandle(m_pStroke->CreateRegion());
    if (!erasing) {
        m_dcScratch.BitBlt(area.left, area.top, area.right - area.left, area.bottom - area.top,
                           &m_dcCommitted, area.left, area.top, SRCCOPY);
        CBrush pen(m_pStroke->GetColor());
        m_dcScratch.FillRgn(&stroke, &pen);
    }
    m_grid.ForEachTileIn(area, [&](int index) {
        CanvasTile& tile = *m_tiles[index];
        if (tile.SetStroke(stroke)) {
            tile.ApplyShape(erasing);
            tile.InvalidateArea(area);
        }
    });
}

// The stroke's final parts go into the committed image (in the key colour
// when erasing, which the screen image then shows too) and into the drawn
// regions; the tiles already show that shape.
void OverlayCanvas::CommitStroke()
{
    const bool erasing = IsErasing();
    RECT changed{0, 0, 0, 0};
    for (const auto& tile : m_tiles) {
        if (tile->HasStroke()) {
            const RECT bounds = tile->StrokeBounds();
            ::UnionRect(&changed, &changed, &bounds);
        }
    }
    // The rectangle as it was, for undo; erasing where nothing is drawn
    // changes nothing.
    DrawingPatch before;
    bool recorded = m_bKeepHistory && !::IsRectEmpty(&changed);
    if (recorded) {
        const CRgn drawn = DrawnIn(changed);
        RECT box;
        recorded = !erasing || drawn.GetRgnBox(&box) != NULLREGION;
        if (recorded)
            before = DrawingPatch::Capture(m_dcCommitted, drawn, changed);
    }

    CBrush pen(m_pStroke->GetColor());
    for (auto& tile : m_tiles) {
        if (!tile->HasStroke())
            continue;
        tile->FillStroke(m_dcCommitted, pen);
        if (erasing)
            tile->FillStroke(m_dcScratch, pen);
        tile->CommitStroke(erasing);
    }
    if (recorded)
        m_history.Record({std::move(before), {}});
}

void OverlayCanvas::DiscardStroke()
{
    const bool erasing = IsErasing();
    for (auto& tile : m_tiles) {
        if (!tile->HasStroke())
            continue;
        const RECT box = tile->StrokeBounds();
        if (!erasing)
            m_dcScratch.BitBlt(box.left, box.top, box.right - box.left, box.bottom - box.top,
                               &m_dcCommitted, box.left, box.top, SRCCOPY);
        tile->DropStroke();
        tile->ApplyShape(erasing);
        tile->InvalidateArea(box);
    }
}

CRgn OverlayCanvas::CopyVisibleShape() const
{
    CRgn visible;
    visible.CreateRectRgn(0, 0, 0, 0);
    for (const auto& tile : m_tiles) {
        CRgn shape;
        shape.CreateRectRgn(0, 0, 0, 0);
        tile->GetWindowRgn(shape);
        shape.OffsetRgn(tile->Area().left, tile->Area().top);
        visible.CombineRgn(visible, shape, RGN_OR);
    }
    return visible;
}
