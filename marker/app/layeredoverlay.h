// A window over everything that only shows: premultiplied 32-bit pixels
// (UpdateLayeredWindow), shaped by a window region, and never the mouse's
// (transparent to it, and the region lets clicks pass outside the shape
// under Wine too). Where the display does not blend per-pixel alpha the
// pixels show as if over black, so the shape should hold only what is
// meant to be seen. The spotlight and the shown clicks are made of these.
#pragma once

#include "framework/dibsection.h"
#include "framework/gdiobjects.h"

#include <windows.h>

#include <functional>

class LayeredOverlay {
public:
    // `handler` gets the window's messages first (true: handled), e.g.
    // messages posted to it from a hook.
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit LayeredOverlay(Handler handler = {});
    ~LayeredOverlay();
    LayeredOverlay(const LayeredOverlay&) = delete;
    LayeredOverlay& operator=(const LayeredOverlay&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // Shows `picture` (`size` pixels) with its top-left corner at `at`
    // (screen coordinates), shaped by `shape` (window coordinates).
    void Show(const DibSection& picture, SIZE size, POINT at, CRgn shape);
    // Moves it, as it is, to `at`.
    void MoveTo(POINT at);
    // To the top of the always-on-top windows.
    void Raise();

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    Handler m_handler;
    HWND m_hWnd = nullptr;
};
