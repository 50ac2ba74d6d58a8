// The zoom (Ctrl+Alt+M, and the toolbar's menu): the monitor under the
// pointer, as it shows without the toolbar, taken as a picture and shown
// magnified over that monitor (ZoomView). The pointer pans; the wheel, Up
// and Down step the magnification. The drawing tools draw on the picture
// with ink of the zoom's own, a second canvas over the desktop that lives
// as long as the zoom: its strokes, undo and Clear are the zoom's, and the
// program's drawing is left exactly as it was. The picture holds still from
// the zoom's first press of a drawing tool, so that the ink stays on what
// it was drawn over. Escape, a right click or the key again leave.
#pragma once

#include "app/zoomview.h"
#include "canvas/canvashost.h"
#include "canvas/overlaycanvas.h"
#include "framework/messagewindow.h"

#include <windows.h>

#include <memory>
#include <optional>

class Zoom {
public:
    explicit Zoom(CanvasHost& host);
    ~Zoom();
    Zoom(const Zoom&) = delete;
    Zoom& operator=(const Zoom&) = delete;

    // Takes the picture of the monitor under the pointer, `leftOut` (the
    // toolbar) hidden meanwhile, and shows it with ink that draws with the
    // tool, pen and kind of ink `like` draws with now.
    void Open(HWND leftOut, const OverlayCanvas& like);
    void Close();
    // The ink is made last and goes first: while it exists, so does the view.
    bool IsOpen() const { return m_pInk != nullptr; }

    // While open: the zoom's ink.
    OverlayCanvas* Ink() { return m_pInk.get(); }

    // Whether the zoom's keys (Up, Down, Escape) are its own while it is
    // open: not while a menu or a text box needs them.
    void TakeKeys(bool take);

    // One mouse event of the desktop while open, before the ink's router
    // sees it; false swallows it.
    bool OnMouseHook(UINT message, POINT pt, DWORD mouseData);

private:
    bool OnMessage(UINT message, WPARAM wParam);

    CanvasHost& m_host;
    std::optional<MessageWindow> m_window;
    std::unique_ptr<ZoomView> m_pView;
    std::unique_ptr<OverlayCanvas> m_pInk;
    // The picture holds still: something was drawn on it.
    bool m_bHeld = false;
    bool m_bKeysTaken = false;
};
