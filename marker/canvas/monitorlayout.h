// The monitors of the desktop and what the marker derives from them: the
// virtual screen the canvas covers (monitors left of or above the primary
// one lie at negative coordinates), where the toolbar opens, and whether a
// window is still on some monitor after the monitors changed.
#pragma once

#include "framework/gdiobjects.h"

#include <windows.h>

#include <vector>

class MonitorLayout {
public:
    // Where the toolbar opens: its top-right corner this far left of the
    // primary monitor's right edge, its top this far below its top.
    static constexpr int kToolbarFromRight = 80;
    static constexpr int kToolbarFromTop = 40;

    // `monitors`: their screen rectangles, the primary one first; none at
    // all counts as one monitor of the primary screen's size at (0, 0).
    explicit MonitorLayout(std::vector<RECT> monitors);

    const std::vector<RECT>& Monitors() const { return m_monitors; }
    const RECT& Primary() const { return m_monitors.front(); }
    // The smallest rectangle holding every monitor.
    RECT VirtualScreen() const;
    // The pixels that some monitor shows.
    CRgn Region() const;
    // The top-left corner of a toolbar of `size` as it opens.
    POINT ToolbarStart(SIZE size) const;
    // Whether the centre of `window` lies on a monitor (the window's own
    // monitor is still there).
    bool HoldsCentreOf(const RECT& window) const;

private:
    std::vector<RECT> m_monitors;
};
