// Strokes of the vanishing-ink tool once the button is up: each is shown
// by a window of its own, shaped by the stroke and owned by the canvas (so
// it stays with the tiles, above a board and below the toolbar), until it
// goes away by itself. They are never part of the drawing: the canvas
// below keeps exactly what it had, and undo never sees them. A window
// whose stroke has gone keeps existing with an empty shape and serves the
// next stroke: hiding or destroying a window made Wine 8 lose the canvas's
// tile windows from the screen.
#pragma once

#include "framework/afxwin.h"

#include <functional>
#include <memory>
#include <vector>

class VanishingInk {
public:
    // How long a stroke stays after the button is released, and how much of
    // that its fading takes where fading shows (smooth ink).
    static constexpr UINT kLifetimeMs = 2000;
    static constexpr UINT kFadeMs = 500;

    // Both in the .cpp, where StrokeWindow is complete: a defaulted one here
    // would destroy the windows where their type is unknown.
    VanishingInk();
    ~VanishingInk();
    VanishingInk(const VanishingInk&) = delete;
    VanishingInk& operator=(const VanishingInk&) = delete;

    // Shows `stroke` (screen coordinates, taken over) in `color` until its
    // time is up; `fades`: it fades out over its last kFadeMs instead of
    // going at once.
    void Add(CWnd& canvas, HRGN stroke, COLORREF color, bool fades);
    // Takes every stroke away now.
    void Clear();
    // How many strokes show now.
    int Showing() const;
    void ForEachWindow(const std::function<void(CWnd&)>& visit);
    // How many windows there are, showing or waiting for a stroke.
    int Windows() const { return static_cast<int>(m_strokes.size()); }

    class StrokeWindow;

private:
    std::vector<std::unique_ptr<StrokeWindow>> m_strokes;
};
