/*
 * Turns mouse presses into short ring animations. OnMouseHook only posts the point and button to a
 * message window; when that message arrives, Add makes a ring with its own overlay and starts the
 * timer that the rings share. On a tick, Animate drops expired rings and redraws the rest from
 * their start times, so a late tick skips ahead instead of slowing the fade. The timer stops when
 * no ring is left.
 */
#include "app/clickrings.h"

#include "framework/dibsection.h"
#include "framework/displayscale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kPressMessage = WM_APP + 1;  // wParam: 1 for the right button; lParam: the point
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMs = 15;
// At 96 DPI: the ring's radius from its first frame to its last, and its
// thickness.
constexpr double kStartRadius = 8;
constexpr double kEndRadius = 36;
constexpr double kThickness = 4;

}  // namespace

ClickRings::ClickRings() = default;

ClickRings::~ClickRings() = default;

void ClickRings::SetShown(bool shown)
{
    m_bShown = shown;
    // The message window is kept when the rings are switched off, so m_window is set whenever
    // m_bShown is true; OnMouseHook relies on that.
    if (shown && !m_window)
        m_window.emplace([this](UINT message, WPARAM wParam, LPARAM lParam) {
            return OnMessage(message, wParam, lParam);
        });
    if (!shown)
        Clear();
}

// The point travels as two signed 16-bit halves: x = -1920, left of the primary monitor, goes out
// as 0xF880, and the cast to short in OnMessage restores -1920.
void ClickRings::OnMouseHook(UINT message, POINT pt)
{
    if (!m_bShown || (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN))
        return;
    ::PostMessageW(m_window->GetSafeHwnd(), kPressMessage, message == WM_RBUTTONDOWN ? 1 : 0,
                   MAKELPARAM(static_cast<short>(pt.x), static_cast<short>(pt.y)));
}

void ClickRings::Clear()
{
    m_rings.clear();
    if (m_window)
        ::KillTimer(m_window->GetSafeHwnd(), kFrameTimer);
}

bool ClickRings::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPressMessage) {
        Add(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
            wParam ? kRightColor : kLeftColor);
        return true;
    }
    if (message == WM_TIMER && wParam == kFrameTimer) {
        Animate();
        return true;
    }
    return false;
}

void ClickRings::Add(POINT centre, COLORREF color)
{
    // The overlay stays on the heap because its window keeps a pointer to it, while m_rings may
    // move its elements as it grows.
    Ring ring{std::make_unique<LayeredOverlay>(), centre, color, GetDpiAtPoint(centre), ::GetTickCount64()};
    Draw(ring, 0.0);
    m_rings.push_back(std::move(ring));
    ::SetTimer(m_window->GetSafeHwnd(), kFrameTimer, kFrameMs, nullptr);
}

void ClickRings::Animate()
{
    const ULONGLONG now = ::GetTickCount64();
    // Expired rings go before the drawing, so the age passed to Draw stays below 1.
    m_rings.erase(std::remove_if(m_rings.begin(), m_rings.end(),
                                 [&](const Ring& ring) { return now - ring.start >= kLifetimeMs; }),
                  m_rings.end());
    for (Ring& ring : m_rings)
        Draw(ring, static_cast<double>(now - ring.start) / kLifetimeMs);
    if (m_rings.empty())
        ::KillTimer(m_window->GetSafeHwnd(), kFrameTimer);
}

// A ring at `age` (0 to 1): wider and fainter as it ages, its edges
// smoothed over one pixel.
void ClickRings::Draw(Ring& ring, double age)
{
    const double scale = static_cast<double>(ring.dpi) / g_nReferenceDpi;
    // Halfway through at 96 DPI: outer 22, inner 18, opacity 0.5 and half 23, so a picture 46
    // pixels square.
    const double outer = (kStartRadius + (kEndRadius - kStartRadius) * age) * scale;
    const double inner = std::max(0.0, outer - kThickness * scale);
    const double opacity = 1.0 - age;
    const int half = static_cast<int>(std::ceil(outer)) + 1;
    const int side = 2 * half;

    DibSection picture(side, side);
    if (!picture.pixels)
        return;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double distance = std::hypot(x + 0.5 - half, y + 0.5 - half);
            // Each factor ramps over the pixel centred on its edge: with outer 22 and inner 18,
            // distance 20 is fully covered and 22 half covered.
            const double cover =
                std::clamp(outer + 0.5 - distance, 0.0, 1.0) * std::clamp(distance - inner + 0.5, 0.0, 1.0);
            const double alpha = cover * opacity;
            // Premultiplied: each colour channel scaled by the alpha.
            picture.pixels[std::size_t(y) * side + x] =
                std::uint32_t(std::lround(alpha * 255)) << 24 |
                std::uint32_t(std::lround(GetRValue(ring.color) * alpha)) << 16 |
                std::uint32_t(std::lround(GetGValue(ring.color) * alpha)) << 8 |
                std::uint32_t(std::lround(GetBValue(ring.color) * alpha));
        }

    // Shaped to the ring: its middle lets every click through.
    CRgn shape;
    shape.CreateEllipticRgn(half - static_cast<int>(outer) - 1, half - static_cast<int>(outer) - 1,
                            half + static_cast<int>(outer) + 1, half + static_cast<int>(outer) + 1);
    CRgn hole;
    const int innerEdge = static_cast<int>(inner);
    // Cut slightly inside the inner edge, so that the smoothed pixels there stay in the shape.
    hole.CreateEllipticRgn(half - innerEdge + 1, half - innerEdge + 1, half + innerEdge, half + innerEdge);
    shape.CombineRgn(shape, hole, RGN_DIFF);
    ring.window->Show(picture, SIZE{side, side}, POINT{ring.centre.x - half, ring.centre.y - half},
                      std::move(shape));
}
