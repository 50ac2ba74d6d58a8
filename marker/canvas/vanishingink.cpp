/*
 * Shows each finished stroke in a window from a pool that grows only when no window is idle. Add
 * hands the stroke to an idle window, whose timer later fades it or ends it at once. TakeAway, run
 * by the timer or by Clear, empties the window's shape and makes it idle again.
 */
#include "canvas/vanishingink.h"

#include "canvas/inertpopup.h"
#include "res/resource.h"

#include <algorithm>

namespace {
constexpr UINT_PTR kFadeTimer = 1;
constexpr UINT_PTR kGoneTimer = 2;
constexpr UINT kFadeStepMs = 40;
}  // namespace

class VanishingInk::StrokeWindow : public CDialog {
public:
    explicit StrokeWindow(CWnd& canvas) : CDialog(IDD_OVERLAY_CANVAS)
    {
        Create(IDD_OVERLAY_CANVAS, &canvas);
        MakeInertPopup(*this);
    }

    // Shows `stroke` (screen coordinates, taken over) in `color` until its
    // time is up.
    void Show(CWnd& canvas, HRGN stroke, COLORREF color, bool fades)
    {
        // The window takes the stroke's bounding box, and the region is shifted to window
        // coordinates: a stroke from x 300 to 340 becomes 0 to 40.
        RECT box;
        ::GetRgnBox(stroke, &box);
        ::OffsetRgn(stroke, -box.left, -box.top);
        m_brush = CBrush(color);
        m_nAlpha = 255;
        m_bShowing = true;
        // Layered only to fade: crisp ink shows its exact pixels.
        ModifyStyleEx(fades ? 0 : WS_EX_LAYERED, fades ? WS_EX_LAYERED : 0);
        // A reused window may still be at alpha 0 from its last fade, so it is made opaque again.
        if (fades)
            ::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
        SetWindowRgn(stroke, FALSE);
        // Just above the canvas, as a new tile is: below the toolbar.
        const HWND above = ::GetWindow(canvas, GW_HWNDPREV);
        SetWindowPos(above && above != m_hWnd ? above : HWND_TOPMOST, box.left, box.top, box.right - box.left,
                     box.bottom - box.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        // A reused window may hold the previous stroke's colour, so all of it is painted again.
        Invalidate(FALSE);
        ::SetTimer(m_hWnd, fades ? kFadeTimer : kGoneTimer, fades ? kLifetimeMs - kFadeMs : kLifetimeMs,
                   nullptr);
    }

    // Stops both timers, since either kind may have been set and Clear can come before it fires.
    void TakeAway()
    {
        ::KillTimer(m_hWnd, kFadeTimer);
        ::KillTimer(m_hWnd, kGoneTimer);
        m_bShowing = false;
        SetWindowRgn(::CreateRectRgn(0, 0, 0, 0), TRUE);
    }

    bool IsShowing() const { return m_bShowing; }

protected:
    void OnPaint()
    {
        // Fills plain rectangles; the window region cuts the colour to the stroke.
        CPaintDC dc(this);
        ::FillRect(dc, &dc.m_ps.rcPaint, m_brush);
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnTimer(UINT_PTR id)
    {
        // The first tick comes after 2000 - 500 = 1500 ms; setting the same timer id again then
        // shortens the interval to 40 ms.
        if (id == kFadeTimer) {
            // Evenly down to nothing over the fade, one step per tick.
            const int step = 255 / (kFadeMs / kFadeStepMs);
            // With 500 / 40 = 12, the step is 255 / 12 = 21: twelve ticks leave 3 and the
            // thirteenth gives 0.
            m_nAlpha = m_nAlpha > step ? m_nAlpha - step : 0;
            ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nAlpha), LWA_ALPHA);
            ::SetTimer(m_hWnd, kFadeTimer, kFadeStepMs, nullptr);
            if (m_nAlpha > 0)
                return;
        }
        TakeAway();
    }
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brush;
    int m_nAlpha = 255;
    bool m_bShowing = false;
};

BEGIN_MESSAGE_MAP(VanishingInk::StrokeWindow, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
END_MESSAGE_MAP()

VanishingInk::VanishingInk() = default;
VanishingInk::~VanishingInk() = default;

void VanishingInk::Add(CWnd& canvas, HRGN stroke, COLORREF color, bool fades)
{
    auto idle =
        std::find_if(m_strokes.begin(), m_strokes.end(), [](const auto& s) { return !s->IsShowing(); });
    if (idle == m_strokes.end()) {
        m_strokes.push_back(std::make_unique<StrokeWindow>(canvas));
        // Taken anew because push_back may invalidate the iterator.
        idle = m_strokes.end() - 1;
    }
    (*idle)->Show(canvas, stroke, color, fades);
}

void VanishingInk::Clear()
{
    for (const auto& stroke : m_strokes)
        if (stroke->IsShowing())
            stroke->TakeAway();
}

void VanishingInk::ForEachWindow(const std::function<void(CWnd&)>& visit)
{
    // Idle windows are visited too, as they still exist.
    for (const auto& stroke : m_strokes)
        visit(*stroke);
}

int VanishingInk::Showing() const
{
    return static_cast<int>(
        std::count_if(m_strokes.begin(), m_strokes.end(), [](const auto& s) { return s->IsShowing(); }));
}
