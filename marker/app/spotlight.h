// The spotlight (Ctrl+Alt+L, and the toolbar's menu): everything on every
// monitor dimmed but a circle around the pointer. It is a look, not a
// mode: one layered window that never takes a click (transparent to the
// mouse, and its window region leaves the circle out), twice as wide and
// as tall as the virtual screen with the circle in its middle, so that
// following the pointer is a move of the window and nothing is drawn
// again. Its pixels are 60 % black (per-pixel alpha, which a compositing
// display blends over the desktop); where nothing blends them they show
// black, a spotlight on a dark stage.
#pragma once

#include "app/layeredoverlay.h"

#include <windows.h>

#include <functional>
#include <memory>

class Spotlight {
public:
    // `raised`: the spotlight went to the top of the always-on-top windows
    // (the toolbar goes back over it). `radiusChanged`: the radius (in
    // pixels at 96 DPI) was changed with Ctrl+Shift+wheel.
    Spotlight(std::function<void()> raised, std::function<void(int)> radiusChanged);
    ~Spotlight();
    Spotlight(const Spotlight&) = delete;
    Spotlight& operator=(const Spotlight&) = delete;

    // The radius at 96 DPI, for the next time it shows.
    void SetRadius(int radius);
    void Show(bool shown);
    bool IsShown() const { return m_pWindow != nullptr; }
    // Puts the spotlight over every other always-on-top window (then the
    // toolbar over it).
    void Raise();

    // From the mouse hook, while shown: the circle follows the pointer;
    // Ctrl+Shift+wheel widens or narrows it (false: the turn is taken).
    // A release puts the spotlight back over ink that a stroke added.
    bool OnMouseHook(UINT message, POINT pt, DWORD mouseData, bool ctrlShiftHeld);

    static constexpr int kDefaultRadius = 150;
    static constexpr int kMinRadius = 30;
    static constexpr int kMaxRadius = 600;
    static constexpr int kRadiusStep = 15;
    // 60 % black.
    static constexpr BYTE kDimAlpha = 153;

private:
    bool OnMessage(UINT message, WPARAM wParam);
    // Draws the dimmed picture with its circle, shapes and shows the
    // window at `pointer`.
    void Render(POINT pointer);

    std::function<void()> m_raised;
    std::function<void(int)> m_radiusChanged;
    std::unique_ptr<LayeredOverlay> m_pWindow;
    int m_nRadius = kDefaultRadius;
    // The virtual screen's size: the circle's centre in the window.
    SIZE m_half{0, 0};
};
