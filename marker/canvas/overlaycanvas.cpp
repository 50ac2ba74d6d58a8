#include "canvas/overlaycanvas.h"

#include "canvas/mouserouting.h"
#include "framework/displayscale.h"
#include "res/resource.h"
#include "shapes/textshape.h"

namespace {
// Posted to the canvas when recorded events or a changed stroke wait.
constexpr UINT kInputPendingMessage = WM_APP + 1;

RECT Union(const RECT& a, const RECT& b)
{
    RECT both;
    ::UnionRect(&both, &a, &b);
    return both;
}

}  // namespace

BEGIN_MESSAGE_MAP(OverlayCanvas, CDialog)
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(kInputPendingMessage, OnInputPending)
    ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
    ON_MESSAGE(kWidthStepMessage, OnWidthStep)
    ON_MESSAGE(TextBox::kDoneMessage, OnTextBoxDone)
END_MESSAGE_MAP()

OverlayCanvas::OverlayCanvas(CanvasHost& host) : CDialog(IDD_OVERLAY_CANVAS), m_host(host) {}

// The text box and the tiles go first (they show the images); the dialog
// base destroys the window.
OverlayCanvas::~OverlayCanvas()
{
    m_pTextBox.reset();
    m_tiles.clear();
}

BOOL OverlayCanvas::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetWindowRgn(::CreateRectRgn(0, 0, 0, 0), TRUE);
    // Always on top before the tiles exist: the tiles it owns then stay
    // above it, and it stays in the always-on-top band when it is raised.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CoverDesktop(m_host.GetMonitorLayout());
    ClearAll();
    return TRUE;
}

// Monitors came, went or changed their resolution. A stroke in progress is
// dropped; the finished ones stay where a monitor still shows them.
LRESULT OverlayCanvas::OnDisplayChange(WPARAM, LPARAM)
{
    ProcessInput();
    EndStroke(POINT{}, false);
    const MonitorLayout layout = m_host.GetMonitorLayout();
    CoverDesktop(layout);
    m_host.KeepToolbarOnAMonitor(layout);
    m_host.RaiseToolbar();
    return 0;
}

void OverlayCanvas::CoverDesktop(const MonitorLayout& layout)
{
    CSingleLock lock(m_lock);
    const RECT desktop = layout.VirtualScreen();
    const CRgn drawn = CopyDrawnRegion();
    CRgn kept = layout.Region();
    kept.CombineRgn(kept, drawn, RGN_AND);
    // Strokes on a monitor that went away are gone for good: the history
    // could only bring back pixels no monitor shows.
    CRgn dropped;
    dropped.CreateRectRgn(0, 0, 0, 0);
    if (dropped.CombineRgn(drawn, kept, RGN_DIFF) != NULLREGION)
        m_history.Clear();

    // The committed image is undrawn (key colour, coverage 0) wherever
    // nothing is drawn; the screen image equals it, as no stroke is in
    // progress.
    m_imgCommitted.Cover(desktop, Undrawn());
    CRgn undrawn;
    undrawn.CreateRectRgnIndirect(desktop);
    undrawn.CombineRgn(undrawn, kept, RGN_DIFF);
    m_imgCommitted.FillRegion(undrawn, Undrawn());
    m_imgScratch.Cover(desktop, Undrawn());
    m_imgScratch.CopyFrom(m_imgCommitted, desktop);
    m_mask.Cover(desktop);
    m_rcTouched = RECT{0, 0, 0, 0};
    m_rcDesktop = desktop;

    m_tiles.clear();
    m_grid = TileGrid(desktop, kTileSize);
    const TileSource source{*this, m_imgScratch, m_hToolCursor, m_lock};
    for (int index = 0; index < m_grid.Count(); ++index) {
        m_tiles.push_back(std::make_unique<CanvasTile>(source, m_grid.TileRect(index)));
        m_tiles.back()->SetDrawn(kept);
        m_tiles.back()->ApplyShape(false);
    }
    SetWindowPos(nullptr, desktop.left, desktop.top, desktop.right - desktop.left + 1,
                 desktop.bottom - desktop.top + 1, SWP_NOZORDER | SWP_NOACTIVATE);
}

CRgn OverlayCanvas::CopyDrawnRegion() const
{
    CRgn drawn;
    drawn.CreateRectRgn(0, 0, 0, 0);
    for (const auto& tile : m_tiles)
        drawn.CombineRgn(drawn, tile->Drawn(), RGN_OR);
    return drawn;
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
            before = DrawingPatch::Capture(m_imgCommitted.DC(), drawn, box);
        m_imgCommitted.Fill(m_rcDesktop, Undrawn());
        m_imgScratch.Fill(m_rcDesktop, Undrawn());
        m_vanishing.Clear();
        m_pStroke.reset();
        m_bStrokeOpen = false;
        m_mask.Clear(m_rcTouched);
        m_rcTouched = RECT{0, 0, 0, 0};
        // Only the tiles that showed something are shaped anew.
        for (auto& tile : m_tiles) {
            if (tile->Clear()) {
                tile->ApplyShape(false);
                tile->InvalidateArea(tile->Area());
            }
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
        m_history.KeepAfter(*change, DrawingPatch::Capture(m_imgCommitted.DC(), DrawnIn(area), area));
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
    patch.RestorePixels(m_imgCommitted.DC());
    patch.RestorePixels(m_imgScratch.DC());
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
    CloseTextBox(true);
    m_nTool = tool;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    m_hToolCursor = m_cursors.For(tool, GetDpiAtPoint(pointer));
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
    if (m_pTextBox) {
        const POINT at = m_pTextBox->TextOrigin();
        m_pTextBox->SetLook(color, TextFont(ScaleToDpi(TextHeightForWidth(width), GetDpiAtPoint(at))));
    }
}

LRESULT OverlayCanvas::OnWidthStep(WPARAM wider, LPARAM)
{
    m_host.StepPenWidth(wider ? 1 : -1);
    return 0;
}

void OverlayCanvas::BringInkToTop()
{
    const auto raise = [](CWnd& window) {
        window.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    for (const auto& tile : m_tiles)
        if (tile->Window())
            raise(*tile->Window());
    m_vanishing.ForEachWindow(raise);
    if (m_pTextBox)
        raise(*m_pTextBox);
}

void OverlayCanvas::OpenTextBox(POINT pt)
{
    CloseTextBox(true);
    // The box copies the screen as its background: what was just drawn
    // must be on it.
    for (const auto& tile : m_tiles)
        if (tile->Window())
            tile->Window()->UpdateWindow();
    const int height = ScaleToDpi(TextHeightForWidth(m_nPenWidth), GetDpiAtPoint(pt));
    m_pTextBox = std::make_unique<TextBox>(*this, pt, m_crPen, TextFont(height));
    m_host.TypingChanged(true);
}

void OverlayCanvas::CloseTextBox(bool keep)
{
    if (!m_pTextBox)
        return;
    std::unique_ptr<TextBox> box = std::move(m_pTextBox);
    const std::wstring text = box->Text();
    const LOGFONTW font = box->Font();
    const POINT origin = box->TextOrigin();
    box.reset();
    if (keep && text.find_first_not_of(L" \t\r\n") != std::wstring::npos) {
        auto shape = std::make_unique<TextShape>(text, font, origin);
        shape->SetColorAndWidth(m_crPen, m_nPenWidth);
        shape->SetKeyColor(m_crKey);
        CommitShape(std::move(shape));
    }
    m_host.TypingChanged(false);
}

LRESULT OverlayCanvas::OnTextBoxDone(WPARAM keep, LPARAM)
{
    CloseTextBox(keep != 0);
    return 0;
}

void OverlayCanvas::SetSmoothInk(bool smooth)
{
    ProcessInput();
    m_bSmoothInk = smooth;
}

BOOL OverlayCanvas::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hToolCursor)
        return static_cast<BOOL>(Default());
    ::SetCursor(m_hToolCursor);
    return TRUE;
}

BOOL OverlayCanvas::OnEraseBkgnd(CDC*) { return TRUE; }

void OverlayCanvas::ShowToolCursorFor(UINT dpi)
{
    const HCURSOR cursor = m_cursors.For(m_nTool, dpi);
    if (cursor == m_hToolCursor)
        return;
    m_hToolCursor = cursor;
    m_host.ShowCursorWindow(cursor);
    ::SetCursor(cursor);
}

void OverlayCanvas::Record(StrokeEvent::Kind kind, POINT pt)
{
    m_input.push_back(StrokeEvent{kind, pt, m_host.IsKeyHeld(VK_SHIFT)});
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
            if (m_pStroke && event.kind != StrokeEvent::Kind::Begin)
                m_pStroke->SetConstrained(event.constrained);
            switch (event.kind) {
            case StrokeEvent::Kind::Begin:
                BeginStroke(event.pt);
                if (m_pStroke)
                    m_pStroke->SetConstrained(event.constrained);
                break;
            case StrokeEvent::Kind::Drag: DragStroke(event.pt); break;
            case StrokeEvent::Kind::Commit: EndStroke(event.pt, true); break;
            case StrokeEvent::Kind::Discard: EndStroke(event.pt, false); break;
            case StrokeEvent::Kind::PlaceText: OpenTextBox(event.pt); break;
            }
        }
    }
    UpdateStroke();
}

void OverlayCanvas::BeginStroke(POINT pt)
{
    EndStroke(pt, false);
    m_pStroke = MakeShapeForTool(m_nTool, m_bSmoothInk);
    m_bStrokeOpen = m_pStroke != nullptr;
    if (!m_pStroke)
        return;
    m_bStrokeVanishes = m_nTool == ToolVanishing;
    // Vanishing ink is crisp in both inks: a window shaped by its region
    // shows it once released.
    m_bSmoothStroke = m_bSmoothInk && !m_bStrokeVanishes;
    m_nStrokeOpacity = m_bSmoothInk && m_nTool == ToolHighlighter ? kHighlighterOpacity : 255;
    m_rcTouched = RECT{0, 0, 0, 0};
    // The pen and the cursor are sized for the monitor the stroke begins on.
    const UINT dpi = GetDpiAtPoint(pt);
    m_pStroke->SetColorAndWidth(m_crPen, ScaleToDpi(m_nPenWidth, dpi));
    m_pStroke->SetDpi(dpi);
    ShowToolCursorFor(dpi);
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
        if (m_bStrokeVanishes)
            LetStrokeVanish();
        else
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
    if (m_bSmoothStroke)
        ShowSmoothStroke(erasing);
    else if (HRGN added = m_pStroke->TakeAddedRegion())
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
    m_imgScratch.FillRegion(part, CrispInk());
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
    m_imgScratch.CopyFrom(m_imgCommitted, area);
    m_imgScratch.FillRegion(stroke, CrispInk());
    m_grid.ForEachTileIn(area, [&](int index) {
        CanvasTile& tile = *m_tiles[index];
        if (tile.SetStroke(stroke)) {
            tile.ApplyShape(erasing);
            tile.InvalidateArea(area);
        }
    });
}

std::uint32_t OverlayCanvas::CrispInk() const
{
    return IsErasing() ? Undrawn() : InkPixel(m_pStroke->GetColor(), 255);
}

StrokeInk OverlayCanvas::InkOfStroke() const
{
    return StrokeInk{m_pStroke->GetColor(), m_nStrokeOpacity, IsErasing(), Undrawn()};
}

// Smooth ink: where the stroke's coverage changed, the screen image is the
// finished drawing with the stroke blended in, and the tiles there take the
// stroke's shape: the pixels it lays ink on, or when erasing the pixels it
// covers wholly (the others keep some ink).
void OverlayCanvas::ShowSmoothStroke(bool erasing)
{
    const RECT changed = m_pStroke->UpdateCoverage(m_mask);
    if (::IsRectEmpty(&changed))
        return;
    ::UnionRect(&m_rcTouched, &m_rcTouched, &changed);
    const StrokeInk ink = InkOfStroke();
    BlendStroke(m_imgCommitted, m_mask, ink, changed, m_imgScratch);
    const std::uint8_t shaping = ShapingCoverage(ink);
    m_grid.ForEachTileIn(changed, [&](int index) {
        CanvasTile& tile = *m_tiles[index];
        if (tile.SetStroke(m_mask.RegionOf(tile.Area(), shaping)))
            tile.ApplyShape(erasing);
        tile.InvalidateArea(changed);
    });
}

// The stroke goes into the committed image (undrawn pixels where an
// erasing stroke passed) and into the drawn regions; the screen image and
// the tiles already show it.
void OverlayCanvas::CommitStroke()
{
    const bool erasing = IsErasing();
    // Smooth ink changes pixels beyond the stroke's shape (an eraser's soft
    // edge).
    RECT changed = m_bSmoothStroke ? m_rcTouched : RECT{0, 0, 0, 0};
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
            before = DrawingPatch::Capture(m_imgCommitted.DC(), drawn, changed);
    }

    if (m_bSmoothStroke) {
        BlendStroke(m_imgCommitted, m_mask, InkOfStroke(), m_rcTouched, m_imgCommitted);
        m_mask.Clear(m_rcTouched);
    }
    for (auto& tile : m_tiles) {
        if (!tile->HasStroke())
            continue;
        if (!m_bSmoothStroke)
            tile->FillStroke(m_imgCommitted, CrispInk());
        tile->CommitStroke(erasing);
    }
    if (recorded)
        m_history.Record({std::move(before), {}});
}

void OverlayCanvas::LetStrokeVanish()
{
    // Smooth ink fades it out; crisp ink takes it away at once.
    m_vanishing.Add(*this, m_pStroke->CreateRegion(), m_pStroke->GetColor(), m_bSmoothInk);
    DiscardStroke();
}

void OverlayCanvas::CommitShape(std::unique_ptr<Shape> shape)
{
    ProcessInput();
    EndStroke(POINT{}, false);
    CSingleLock lock(m_lock);
    m_pStroke = std::move(shape);
    m_bStrokeVanishes = false;
    m_bSmoothStroke = m_bSmoothInk;
    m_nStrokeOpacity = 255;
    m_rcTouched = RECT{0, 0, 0, 0};
    m_rcShown = RECT{0, 0, 0, 0};
    m_bStrokeChanged = true;
    UpdateStroke();
    CommitStroke();
    m_pStroke.reset();
    m_bStrokeChanged = false;
}

void OverlayCanvas::DiscardStroke()
{
    const bool erasing = IsErasing();
    if (m_bSmoothStroke) {
        m_imgScratch.CopyFrom(m_imgCommitted, m_rcTouched);
        m_mask.Clear(m_rcTouched);
        m_grid.ForEachTileIn(m_rcTouched, [&](int index) {
            CanvasTile& tile = *m_tiles[index];
            tile.DropStroke();
            tile.ApplyShape(erasing);
            tile.InvalidateArea(m_rcTouched);
        });
        return;
    }
    for (auto& tile : m_tiles) {
        if (!tile->HasStroke())
            continue;
        const RECT box = tile->StrokeBounds();
        m_imgScratch.CopyFrom(m_imgCommitted, box);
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
        if (!tile->Window())
            continue;
        CRgn shape;
        shape.CreateRectRgn(0, 0, 0, 0);
        tile->Window()->GetWindowRgn(shape);
        shape.OffsetRgn(tile->Area().left, tile->Area().top);
        visible.CombineRgn(visible, shape, RGN_OR);
    }
    return visible;
}
