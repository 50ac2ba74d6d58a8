#include "canvas/overlaycanvas.h"

#include "framework/displayscale.h"
#include "res/resource.h"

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

void OverlayCanvas::ClearAll()
{
    const int width = m_dcScratch.GetDeviceCaps(HORZRES);
    const int height = m_dcScratch.GetDeviceCaps(VERTRES);
    {
        CSingleLock lock(m_lock);
        m_dcCommitted.FillSolidRect(RECT{0, 0, width, height}, m_crKey);
        m_dcScratch.FillSolidRect(RECT{0, 0, width, height}, m_crKey);
        m_pStroke.reset();
        m_hrgnDrawn.CreateRectRgn(0, 0, 0, 0);
        m_bRegionDirty = true;
    }
    Invalidate(TRUE);
}

void OverlayCanvas::SelectTool(ToolKind tool)
{
    m_nTool = tool;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    m_hToolCursor = m_cursors.For(tool, GetDpiAtPoint(pointer));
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

void OverlayCanvas::ShowToolCursorFor(UINT dpi)
{
    const HCURSOR cursor = m_cursors.For(m_nTool, dpi);
    if (cursor == m_hToolCursor)
        return;
    m_hToolCursor = cursor;
    m_host.ShowCursorWindow(cursor);
    ::SetCursor(cursor);
}

void OverlayCanvas::BeginStroke(POINT pt)
{
    EndStroke(pt, false);
    m_pStroke = MakeShapeForTool(m_nTool);
    if (!m_pStroke)
        return;
    // The pen and the cursor are sized for the monitor the stroke begins on.
    const UINT dpi = GetDpiAtPoint(pt);
    m_pStroke->SetColorAndWidth(m_crPen, ScaleToDpi(m_nPenWidth, dpi));
    ShowToolCursorFor(dpi);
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
        CRgn stroke = CRgn::FromHandle(m_pStroke->Paint(m_dcCommitted));
        if (IsErasing()) {
            // The drawn region minus the stroke.
            stroke.CombineRgn(m_hrgnDrawn, stroke, RGN_AND);
            m_hrgnDrawn.CombineRgn(m_hrgnDrawn, stroke, RGN_XOR);
        } else {
            m_hrgnDrawn.CombineRgn(m_hrgnDrawn, stroke, RGN_OR);
        }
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
