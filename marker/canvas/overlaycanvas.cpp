#include "canvas/overlaycanvas.h"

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

bool IsDrawingTool(ToolKind tool) { return tool >= ToolEraser && tool <= ToolFilledEllipse; }
}  // namespace

BEGIN_MESSAGE_MAP(OverlayCanvas, CDialog)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

OverlayCanvas::OverlayCanvas(CanvasHost& host) : CDialog(IDD_OVERLAY_CANVAS), m_host(host) {}

// The contexts go before their bitmaps, then the stroke and the lock (the
// members' own order of destruction); the dialog base destroys the window.
OverlayCanvas::~OverlayCanvas()
{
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

    {
        CClientDC screen(nullptr);
        const int width = screen.GetDeviceCaps(HORZRES);
        const int height = screen.GetDeviceCaps(VERTRES);
        m_dcCommitted.CreateCompatibleDC(&screen);
        m_dcScratch.CreateCompatibleDC(&screen);
        m_bmpCommitted.CreateCompatibleBitmap(&screen, width, height);
        m_bmpScratch.CreateCompatibleBitmap(&screen, width, height);
        m_dcCommitted.SelectObject(&m_bmpCommitted);
        m_dcScratch.SelectObject(&m_bmpScratch);
    }

    SetWindowRgn(::CreateRectRgn(0, 0, 0, 0), TRUE);
    ClearAll();
    return TRUE;
}

RECT OverlayCanvas::ImageRect() const
{
    return RECT{0, 0, m_dcScratch.GetDeviceCaps(HORZRES), m_dcScratch.GetDeviceCaps(VERTRES)};
}

void OverlayCanvas::ClearAll()
{
    const RECT image = ImageRect();
    {
        CSingleLock lock(m_lock);
        // Clearing an empty drawing changes nothing that could be undone.
        RECT drawn{};
        const bool hadStrokes =
            m_bKeepHistory && m_hrgnDrawn.GetSafeHandle() && m_hrgnDrawn.GetRgnBox(&drawn) != NULLREGION;
        DrawingPatch before;
        if (hadStrokes)
            before = DrawingPatch::Capture(m_dcCommitted, m_hrgnDrawn, drawn);
        m_dcCommitted.FillSolidRect(image, m_crKey);
        m_dcScratch.FillSolidRect(image, m_crKey);
        m_pStroke.reset();
        m_hrgnDrawn.CreateRectRgn(0, 0, 0, 0);
        m_bRegionDirty = true;
        if (hadStrokes)
            m_history.Record({std::move(before), DrawingPatch::Capture(m_dcCommitted, m_hrgnDrawn, drawn)});
    }
    Invalidate(TRUE);
}

bool OverlayCanvas::Undo()
{
    CSingleLock lock(m_lock);
    const DrawingChange* change = m_history.Undo();
    if (change)
        Restore(change->before);
    return change != nullptr;
}

bool OverlayCanvas::Redo()
{
    CSingleLock lock(m_lock);
    const DrawingChange* change = m_history.Redo();
    if (change)
        Restore(change->after);
    return change != nullptr;
}

void OverlayCanvas::Restore(const DrawingPatch& patch)
{
    patch.Restore(m_dcCommitted, m_hrgnDrawn);
    m_bRegionDirty = true;
    InvalidateRect(&patch.Bounds(), FALSE);
    RedrawWindow(&patch.Bounds(), nullptr, RDW_INTERNALPAINT | RDW_NOERASE);
}

void OverlayCanvas::SelectTool(ToolKind tool)
{
    m_nTool = tool;
    m_hToolCursor = IsDrawingTool(tool) ? m_hCursors[tool] : nullptr;
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_host.RaiseToolbar();
    m_host.ShowCursorWindow(m_hToolCursor);
}

void OverlayCanvas::SetPen(COLORREF color, int width)
{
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

void OverlayCanvas::BeginStroke(POINT pt)
{
    EndStroke(pt, false);
    m_pStroke = MakeShapeForTool(m_nTool);
    if (!m_pStroke)
        return;
    m_pStroke->SetColorAndWidth(m_crPen, m_nPenWidth);
    m_pStroke->SetKeyColor(m_crKey);
    m_pStroke->Begin(pt.x, pt.y);
    InvalidateStroke();
}

void OverlayCanvas::DragStroke(POINT pt)
{
    if (!m_pStroke)
        return;
    InvalidateStroke();
    m_pStroke->DragTo(pt.x, pt.y);
    InvalidateStroke();
}

void OverlayCanvas::EndStroke(POINT pt, bool commit)
{
    if (!m_pStroke)
        return;
    CSingleLock lock(m_lock);
    InvalidateStroke();
    if (commit) {
        m_pStroke->End(pt.x, pt.y);
        RECT changed, bounds;
        m_pStroke->GetBounds(bounds);
        const RECT image = ImageRect();
        ::IntersectRect(&changed, &bounds, &image);
        DrawingPatch before;
        if (m_bKeepHistory)
            before = DrawingPatch::Capture(m_dcCommitted, m_hrgnDrawn, changed);
        CRgn stroke = CRgn::FromHandle(m_pStroke->Paint(m_dcCommitted));
        if (IsErasing()) {
            // The drawn region minus the stroke.
            stroke.CombineRgn(m_hrgnDrawn, stroke, RGN_AND);
            m_hrgnDrawn.CombineRgn(m_hrgnDrawn, stroke, RGN_XOR);
        } else {
            m_hrgnDrawn.CombineRgn(m_hrgnDrawn, stroke, RGN_OR);
        }
        if (m_bKeepHistory)
            m_history.Record({std::move(before), DrawingPatch::Capture(m_dcCommitted, m_hrgnDrawn, changed)});
    }
    InvalidateStroke();
    m_pStroke.reset();
    m_bRegionDirty = true;
}

void OverlayCanvas::InvalidateStroke()
{
    if (!m_pStroke)
        return;
    RECT bounds;
    m_pStroke->GetBounds(bounds);
    InvalidateRect(&bounds, FALSE);
    RedrawWindow(&bounds, nullptr, RDW_INTERNALPAINT | RDW_NOERASE);
}

void OverlayCanvas::OnPaint()
{
    CPaintDC dc(this);
    const RECT& update = dc.m_ps.rcPaint;
    const int width = update.right - update.left;
    const int height = update.bottom - update.top;
    CSingleLock lock(m_lock);

    if (!m_pStroke) {
        if (m_bRegionDirty) {
            CRgn shape;
            shape.CreateRectRgn(0, 0, 0, 0);
            shape.CopyRgn(m_hrgnDrawn);
            SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
        }
        dc.BitBlt(update.left, update.top, width, height, &m_dcCommitted, update.left, update.top,
                  SRCCOPY);
    } else {
        m_dcScratch.BitBlt(update.left, update.top, width, height, &m_dcCommitted, update.left,
                           update.top, SRCCOPY);
        CRgn shape;
        if (IsErasing()) {
            // The drawn region minus the stroke so far; nothing is painted.
            shape.Attach(m_pStroke->CreateRegion());
            shape.CombineRgn(m_hrgnDrawn, shape, RGN_AND);
            shape.CombineRgn(m_hrgnDrawn, shape, RGN_XOR);
        } else {
            shape.Attach(m_pStroke->Paint(m_dcScratch));
            shape.CombineRgn(m_hrgnDrawn, shape, RGN_OR);
        }
        SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
        dc.BitBlt(update.left, update.top, width, height, &m_dcScratch, update.left, update.top,
                  SRCCOPY);
    }
    m_bRegionDirty = false;
}
