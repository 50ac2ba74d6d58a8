// The whiteboard and the blackboard: one disabled popup in white or black
// over every monitor, kept directly below the canvas, so that the ink and
// the toolbar show above it and every other window below it. Being
// disabled, it takes the clicks that would reach the windows it covers.
// Taken away, it keeps existing with an empty shape: hiding a window made
// Wine 8 lose the canvas's tile windows from the screen.
#pragma once

#include "framework/afxwin.h"

#include <optional>

class BoardWindow : public CDialog {
public:
    BoardWindow();

    // Shows the board in `color` over `desktop`, or takes it away when it
    // shows in that colour already. `canvas`: the window it stays below.
    void Toggle(COLORREF color, const RECT& desktop, HWND canvas);
    // Puts a board that shows back directly below `canvas`, over `desktop`.
    void KeepBelow(HWND canvas, const RECT& desktop);
    std::optional<COLORREF> Showing() const { return m_crShown; }

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    std::optional<COLORREF> m_crShown;
};
