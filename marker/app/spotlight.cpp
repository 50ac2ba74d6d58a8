/*
 * Dims the desktop except for a circle that follows the mouse. The window's picture is twice as
 * wide and high as the virtual screen with the circle at its centre, so following the pointer only
 * moves the window; Render draws it anew when the radius or the displays change. OnMouseHook moves
 * the window at once but posts raising and resizing to it, and OnMessage does them after the hook
 * has returned.
 */
#include "app/spotlight.h"

#include "framework/dibsection.h"
#include "framework/displayscale.h"

#include <algorithm>
#include <cmath>

namespace {

// Posted from the hook: acted on after it has returned.
constexpr UINT kRaiseMessage = WM_APP + 1;
constexpr UINT kRadiusMessage = WM_APP + 2;  // wParam: the new radius

RECT VirtualScreen()
{
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

POINT Pointer()
{
    POINT pointer{};
    ::GetCursorPos(&pointer);
    return pointer;
}

}  // namespace

Spotlight::Spotlight(std::function<void()> raised, std::function<void(int)> radiusChanged)
    : m_raised(std::move(raised)), m_radiusChanged(std::move(radiusChanged))
{
}

Spotlight::~Spotlight() = default;

void Spotlight::SetRadius(int radius) { m_nRadius = std::clamp(radius, kMinRadius, kMaxRadius); }

void Spotlight::Show(bool shown)
{
    if (shown == IsShown())
        return;
    if (!shown) {
        m_pWindow.reset();
        return;
    }
    m_pWindow = std::make_unique<LayeredOverlay>(
        [this](UINT message, WPARAM wParam, LPARAM) { return OnMessage(message, wParam); });
    // Also sets m_half, which the moves in OnMouseHook rely on.
    Render(Pointer());
    Raise();
}

void Spotlight::Render(POINT pointer)
{
    const RECT screen = VirtualScreen();
    // Half the picture equals the screen, so it is covered wherever the pointer is: on 1920 x 1080
    // with the pointer at (100, 50), the window runs from (-1820, -1030) to (2020, 1130).
    m_half = SIZE{screen.right - screen.left, screen.bottom - screen.top};
    const int width = 2 * m_half.cx, height = 2 * m_half.cy;
    const int shownRadius = ScaleToDpi(m_nRadius, GetDpiAtPoint(pointer));
    const double radius = shownRadius;

    DibSection picture(width, height);
    if (!picture.pixels)
        return;
    // Premultiplied: black at 60 % is alpha 153 and no colour.
    const std::uint32_t dim = std::uint32_t(kDimAlpha) << 24;
    std::fill(picture.pixels, picture.pixels + std::size_t(width) * height, dim);
    // The circle, its rim smoothed over one pixel.
    const int reach = shownRadius + 1;
    for (int y = m_half.cy - reach; y <= m_half.cy + reach; ++y)
        for (int x = m_half.cx - reach; x <= m_half.cx + reach; ++x) {
            const double distance = std::hypot(x + 0.5 - m_half.cx, y + 0.5 - m_half.cy);
            // 1 inside, 0 outside, sliding over one pixel at the rim: at a distance equal to the
            // radius lit is 0.5, and alpha 153 becomes 77.
            const double lit = std::clamp(radius + 0.5 - distance, 0.0, 1.0);
            picture.pixels[std::size_t(y) * width + x] = std::uint32_t(std::lround(kDimAlpha * (1.0 - lit)))
                                                         << 24;
        }

    // The shape leaves out the circle's wholly lit pixels: where per-pixel
    // alpha is not blended the circle still shows the desktop.
    CRgn shape;
    shape.CreateRectRgn(0, 0, width, height);
    CRgn circle;
    // Slightly smaller than the lit circle, so that the smoothed rim stays part of the window.
    circle.CreateEllipticRgn(m_half.cx - shownRadius + 1, m_half.cy - shownRadius + 1,
                             m_half.cx + shownRadius, m_half.cy + shownRadius);
    shape.CombineRgn(shape, circle, RGN_DIFF);
    m_pWindow->Show(picture, SIZE{width, height}, POINT{pointer.x - m_half.cx, pointer.y - m_half.cy},
                    std::move(shape));
}

void Spotlight::Raise()
{
    // The overlay goes up first, so that what the callback raises ends above it.
    m_pWindow->Raise();
    m_raised();
}

// Uses the window unchecked, so it may be called only while the spotlight is shown.
bool Spotlight::OnMouseHook(UINT message, POINT pt, DWORD mouseData, bool ctrlShiftHeld)
{
    switch (message) {
    case WM_MOUSEMOVE: m_pWindow->MoveTo(POINT{pt.x - m_half.cx, pt.y - m_half.cy}); return true;
    case WM_LBUTTONUP: ::PostMessageW(m_pWindow->GetSafeHwnd(), kRaiseMessage, 0, 0); return true;
    case WM_MOUSEWHEEL: {
        if (!ctrlShiftHeld)
            return true;
        // The wheel delta is signed: a notch down is 0xFF88, which reads as -120 only through
        // short.
        const int step = static_cast<short>(HIWORD(mouseData)) > 0 ? kRadiusStep : -kRadiusStep;
        ::PostMessageW(m_pWindow->GetSafeHwnd(), kRadiusMessage, static_cast<WPARAM>(m_nRadius + step), 0);
        return false;
    }
    default: return true;
    }
}

bool Spotlight::OnMessage(UINT message, WPARAM wParam)
{
    switch (message) {
    case kRaiseMessage: Raise(); return true;
    case kRadiusMessage:
        // SetRadius clamps, so a step past either limit stays at it, and the callback gets the
        // clamped value.
        SetRadius(static_cast<int>(wParam));
        Render(Pointer());
        m_radiusChanged(m_nRadius);
        return true;
    case WM_DISPLAYCHANGE:
        // Another virtual screen: a picture of its size.
        Render(Pointer());
        return true;
    default: return false;
    }
}
