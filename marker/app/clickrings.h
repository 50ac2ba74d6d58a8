// Shown clicks (the toolbar's menu, off by default): every left and right
// press, in release mode and while drawing, shows a ring at its place (left
// and right in two colours) that widens and fades within 400 ms, for
// screen recordings and remote audiences. Each ring is a small
// LayeredOverlay shaped to the ring itself, so the press and whatever comes
// after it reach the windows below; rings are never part of the drawing.
#pragma once

#include "app/layeredoverlay.h"
#include "framework/messagewindow.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

class ClickRings {
public:
    ClickRings();
    ~ClickRings();
    ClickRings(const ClickRings&) = delete;
    ClickRings& operator=(const ClickRings&) = delete;

    void SetShown(bool shown);
    bool IsShown() const { return m_bShown; }
    // From the mouse hook: a press while shown gets its ring (made once the
    // hook has returned). Never takes the event.
    void OnMouseHook(UINT message, POINT pt);
    // Takes away the rings showing now.
    void Clear();

    static constexpr COLORREF kLeftColor = RGB(255, 160, 0);
    static constexpr COLORREF kRightColor = RGB(0, 140, 255);
    static constexpr int kLifetimeMs = 400;

private:
    struct Ring {
        std::unique_ptr<LayeredOverlay> window;
        POINT centre;
        COLORREF color;
        UINT dpi;
        ULONGLONG start;
    };

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Add(POINT centre, COLORREF color);
    // Draws every ring at its age; the ones whose time is over go.
    void Animate();
    static void Draw(Ring& ring, double age);

    bool m_bShown = false;
    std::optional<MessageWindow> m_window;
    std::vector<Ring> m_rings;
};
