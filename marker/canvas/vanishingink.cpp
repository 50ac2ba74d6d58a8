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
    StrokeWindow(CWnd& canvas, HRGN stroke, COLORREF color, bool fades)
        : CDialog(IDD_OVERLAY_CANVAS), m_brush(color)
    {
        RECT box;
        ::GetRgnBox(stroke, &box);
        ::OffsetRgn(stroke, -box.left, -box.top);
        // Just above the canvas, as a new tile is: below the toolbar.
        const HWND above = ::GetWindow(canvas, GW_HWNDPREV);
        Create(IDD_OVERLAY_CANVAS, &canvas);
        MakeInertPopup(*this);
        if (fades) {
            ModifyStyleEx(0, WS_EX_LAYERED);
            ::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
        }
        SetWindowRgn(stroke, FALSE);
        SetWindowPos(above ? above : HWND_TOPMOST, box.left, box.top, box.right - box.left,
                     box.bottom - box.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        ::SetTimer(m_hWnd, fades ? kFadeTimer : kGoneTimer, fades ? kLifetimeMs - kFadeMs : kLifetimeMs,
                   nullptr);
    }

    bool Gone() const { return !IsWindowVisible(); }

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        ::FillRect(dc, &client, m_brush);
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnTimer(UINT_PTR id)
    {
        if (id == kFadeTimer && m_nAlpha > 0) {
            // Evenly down to nothing over the fade, one step per tick.
            const int steps = kFadeMs / kFadeStepMs;
            m_nAlpha = m_nAlpha > 255 / steps ? m_nAlpha - 255 / steps : 0;
            ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nAlpha), LWA_ALPHA);
            ::SetTimer(m_hWnd, kFadeTimer, kFadeStepMs, nullptr);
            if (m_nAlpha > 0)
                return;
        }
        ::KillTimer(m_hWnd, kFadeTimer);
        ::KillTimer(m_hWnd, kGoneTimer);
        ShowWindow(SW_HIDE);
    }
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brush;
    int m_nAlpha = 255;
};

BEGIN_MESSAGE_MAP(VanishingInk::StrokeWindow, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
END_MESSAGE_MAP()

VanishingInk::~VanishingInk() = default;

void VanishingInk::Add(CWnd& canvas, HRGN stroke, COLORREF color, bool fades)
{
    // Strokes whose time is up are hidden; their windows go here, outside
    // their own message handling.
    m_strokes.erase(
        std::remove_if(m_strokes.begin(), m_strokes.end(), [](const auto& s) { return s->Gone(); }),
        m_strokes.end());
    m_strokes.push_back(std::make_unique<StrokeWindow>(canvas, stroke, color, fades));
}

void VanishingInk::Clear() { m_strokes.clear(); }

int VanishingInk::Showing() const
{
    return static_cast<int>(
        std::count_if(m_strokes.begin(), m_strokes.end(), [](const auto& s) { return !s->Gone(); }));
}
