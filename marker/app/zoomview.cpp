/*
 * Shows a still picture of one monitor magnified over that monitor. Show must come first: it
 * creates the window and sets up the picture that the rest works on. PanTo and Step only change
 * the pointer's place or the target scale; the timer moves the shown scale towards the target, and
 * OnPaint draws from whatever these hold at that moment. OnPaint copies from the smoothly
 * magnified picture when that was made for exactly the scale shown, and stretches the original
 * otherwise.
 */
#include "app/zoomview.h"

#include "app/smoothmagnify.h"
#include "app/snapshot.h"
#include "app/zoommapping.h"
#include "canvas/inertpopup.h"
#include "framework/selectedobject.h"
#include "res/resource.h"

#include <cmath>
#include <cstring>

namespace {
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kFrameMs = 15;
constexpr double kAnimationMs = 150.0;
// The most memory the smoothly magnified picture may take (a 1280 x 800
// monitor up to 5x, 1920 x 1080 up to 3.9x).
constexpr double kMaxMagnifiedBytes = 128.0 * 1024 * 1024;
}  // namespace

BEGIN_MESSAGE_MAP(ZoomView, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

ZoomView::ZoomView() : CDialog(IDD_OVERLAY_CANVAS) {}

void ZoomView::Show(const RECT& monitor, CBitmap picture, POINT pointer)
{
    Create(IDD_OVERLAY_CANVAS);
    MakeInertPopup(*this);
    ModifyStyleEx(0, WS_EX_NOACTIVATE);
    m_rcMonitor = monitor;
    m_picture = std::move(picture);
    CClientDC screen(nullptr);
    m_dcPicture.CreateCompatibleDC(&screen);
    m_dcPicture.SelectObject(&m_picture);
    const snapshot::Pixels pixels = snapshot::PixelsOf(m_picture);
    m_pixels.resize(std::size_t(pixels.width) * pixels.height);
    std::memcpy(m_pixels.data(), pixels.bgrx.data(), m_pixels.size() * 4);
    m_fScale = m_fFrom = m_fTarget = zoommapping::kStartScale;
    // Kept relative to the monitor: on one that begins at x = 1280, a pointer at 1500 is stored as
    // 220.
    m_ptPointer = POINT{pointer.x - monitor.left, pointer.y - monitor.top};
    // Done before the window shows, so that the first paint can already use the smooth picture.
    MagnifyPicture();
    SetWindowPos(HWND_TOPMOST, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow();
}

SIZE ZoomView::MonitorSize() const
{
    return SIZE{m_rcMonitor.right - m_rcMonitor.left, m_rcMonitor.bottom - m_rcMonitor.top};
}

RECT ZoomView::SourceRect() const { return zoommapping::SourceRect(MonitorSize(), m_fScale, m_ptPointer); }

void ZoomView::MagnifyPicture()
{
    const SIZE monitor = MonitorSize();
    const SIZE size{std::lround(monitor.cx * m_fScale), std::lround(monitor.cy * m_fScale)};
    // Zero equals no scale that is shown, so each early return below leaves OnPaint stretching the
    // original.
    m_fMagnifiedScale = 0;
    // For 1280 x 800 at 5.04x this is 4 * 6451 * 4032, about 104 million bytes, and fits under the
    // limit of 134 million; at 6.35x it is about 165 million. The leading 4.0 makes the product a
    // double, which cannot overflow as a LONG could.
    if (4.0 * size.cx * size.cy > kMaxMagnifiedBytes) {
        m_dcMagnified.DeleteDC();
        m_magnified = DibSection();
        return;
    }
    if (size.cx != m_magnifiedSize.cx || size.cy != m_magnifiedSize.cy) {
        m_dcMagnified.DeleteDC();
        m_magnified = DibSection(size.cx, size.cy);
        if (!m_magnified.pixels)
            return;
        m_magnifiedSize = size;
        CClientDC screen(nullptr);
        m_dcMagnified.CreateCompatibleDC(&screen);
        m_dcMagnified.SelectObject(&m_magnified.bitmap);
    }
    MagnifySmoothly(m_pixels.data(), monitor.cx, monitor.cy, m_fScale, m_magnified.pixels, size.cx, size.cy);
    m_fMagnifiedScale = m_fScale;
}

void ZoomView::PanTo(POINT pointer)
{
    const POINT inMonitor{pointer.x - m_rcMonitor.left, pointer.y - m_rcMonitor.top};
    if (inMonitor.x == m_ptPointer.x && inMonitor.y == m_ptPointer.y)
        return;
    m_ptPointer = inMonitor;
    Invalidate(FALSE);
}

void ZoomView::Step(int steps)
{
    // Counted from the target, not from the scale shown, so quick steps add up: two from 2.0 lead
    // to 3.17 even if the first is still being animated.
    const double target = zoommapping::StepScale(m_fTarget, steps);
    if (target == m_fTarget)
        return;
    // Starts from the scale shown now, so a step during an animation does not make the picture
    // jump.
    m_fFrom = m_fScale;
    m_fTarget = target;
    m_nStartTick = ::GetTickCount64();
    ::SetTimer(m_hWnd, kAnimationTimer, kFrameMs, nullptr);
}

void ZoomView::OnTimer(UINT_PTR)
{
    // Taken from the clock, not from the number of ticks, so late timer messages do not lengthen
    // the animation. From 2 to 4, the scale is 2.83 after 75 ms.
    const double done = std::min(1.0, (::GetTickCount64() - m_nStartTick) / kAnimationMs);
    // Evenly in the logarithm: every moment of the animation magnifies by
    // the same factor.
    m_fScale = m_fFrom * std::pow(m_fTarget / m_fFrom, done);
    if (done >= 1.0) {
        // Set exactly, free of rounding by pow, before the picture is magnified at this scale.
        m_fScale = m_fTarget;
        ::KillTimer(m_hWnd, kAnimationTimer);
        MagnifyPicture();
    }
    Invalidate(FALSE);
}

// OnPaint covers the whole window, so erasing first would only flicker.
BOOL ZoomView::OnEraseBkgnd(CDC*) { return TRUE; }

void ZoomView::OnPaint()
{
    CPaintDC dc(this);
    const SIZE monitor = MonitorSize();
    if (m_fMagnifiedScale == m_fScale) {
        const POINT origin = zoommapping::MagnifiedOrigin(monitor, m_magnifiedSize, m_ptPointer);
        ::BitBlt(dc, 0, 0, monitor.cx, monitor.cy, m_dcMagnified, origin.x, origin.y, SRCCOPY);
        return;
    }
    const RECT source = SourceRect();
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, 0, 0, monitor.cx, monitor.cy, m_dcPicture, source.left, source.top,
                 source.right - source.left, source.bottom - source.top, SRCCOPY);
}
