/*
 * Keeps a premultiplied copy of one square of the canvas's picture and hands it to the system as
 * the window's content. The constructor prepares the copy's DC, creates, shapes and places the
 * window, fills it through Present and shows it last, so it appears with its picture. Later calls
 * of Present convert and pass on just the changed part.
 */
#include "canvas/tilewindow.h"

#include "res/resource.h"

namespace {
std::uint32_t Premultiplied(std::uint32_t pixel)
{
    const std::uint32_t alpha = CoverageOf(pixel);
    if (alpha == 255)
        return pixel;
    if (alpha == 0)
        return 0;
    // Adding 127 rounds to the nearest value: channel 201 at alpha 128 gives (25728 + 127) / 255 =
    // 101.
    auto channel = [&](int shift) { return ((pixel >> shift & 0xFF) * alpha + 127) / 255 << shift; };
    return alpha << 24 | channel(16) | channel(8) | channel(0);
}
}  // namespace

BEGIN_MESSAGE_MAP(TileWindow, CDialog)
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TileWindow::TileWindow(const TileSource& source, const RECT& area, HRGN shape)
    : CDialog(IDD_INK_TILE),
      m_source(source),
      m_rcArea(area),
      m_premultiplied(area.right - area.left, area.bottom - area.top)
{
    // Declared after the bitmap, the DC is destroyed before the bitmap selected into it.
    m_dcPremultiplied.CreateCompatibleDC(nullptr);
    m_dcPremultiplied.SelectObject(&m_premultiplied.bitmap);
    // Placed behind the window just above the canvas (owned windows stay
    // above their owner, and a window placed behind an always-on-top one
    // is always-on-top itself); at the very top when the canvas is.
    const HWND above = ::GetWindow(source.canvas, GW_HWNDPREV);
    Create(IDD_INK_TILE, &source.canvas);
    SetWindowRgn(shape, FALSE);
    SetWindowPos(above ? above : HWND_TOPMOST, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOACTIVATE);
    Present(area);
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TileWindow::Present(const RECT& dirty)
{
    RECT r;
    if (!m_premultiplied.pixels || !::IntersectRect(&r, &dirty, &m_rcArea))
        return;
    const int width = m_rcArea.right - m_rcArea.left;
    {
        // The lock covers just the copying, not the window update below; GdiFlush completes this
        // thread's batched drawing before the pixels are read directly.
        CSingleLock lock(m_source.lock);
        ::GdiFlush();
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* in = m_source.image.At(r.left, y);
            std::uint32_t* out =
                m_premultiplied.pixels + std::ptrdiff_t(y - m_rcArea.top) * width + (r.left - m_rcArea.left);
            for (int x = 0; x < r.right - r.left; ++x)
                out[x] = Premultiplied(in[x]);
        }
    }
    const POINT position{m_rcArea.left, m_rcArea.top};
    const SIZE size{width, m_rcArea.bottom - m_rcArea.top};
    const POINT origin{0, 0};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::OffsetRect(&r, -m_rcArea.left, -m_rcArea.top);
    // The dirty rectangle is in window coordinates, hence the shift above, while size and origin
    // describe the whole square.
    UPDATELAYEREDWINDOWINFO info{sizeof(info), nullptr, &position, &size,     m_dcPremultiplied,
                                 &origin,      0,       &blend,    ULW_ALPHA, &r};
    ::UpdateLayeredWindowIndirect(GetSafeHwnd(), &info);
}

BOOL TileWindow::OnSetCursor(CWnd*, UINT, UINT)
{
    // The source refers to the canvas's cursor variable, so a change of tool shows here without
    // telling the tiles.
    if (!m_source.cursor)
        return static_cast<BOOL>(Default());
    ::SetCursor(m_source.cursor);
    return TRUE;
}

BOOL TileWindow::OnEraseBkgnd(CDC*) { return TRUE; }
