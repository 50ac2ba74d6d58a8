/*
 * Answers geometry questions from a list of monitor rectangles that the constructor never leaves
 * empty.
 */
#include "canvas/monitorlayout.h"

#include <algorithm>

MonitorLayout::MonitorLayout(std::vector<RECT> monitors) : m_monitors(std::move(monitors))
{
    // VirtualScreen takes front() unchecked, so an empty list falls back to the primary screen's
    // size.
    if (m_monitors.empty())
        m_monitors.push_back(RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
}

RECT MonitorLayout::VirtualScreen() const
{
    RECT all = m_monitors.front();
    for (const RECT& monitor : m_monitors)
        ::UnionRect(&all, &all, &monitor);
    return all;
}

// Unlike the bounding box of VirtualScreen, this leaves out gaps between monitors of different
// size or offset.
CRgn MonitorLayout::Region() const
{
    CRgn shown;
    shown.CreateRectRgn(0, 0, 0, 0);
    for (const RECT& monitor : m_monitors) {
        CRgn one;
        one.CreateRectRgnIndirect(monitor);
        shown.CombineRgn(shown, one, RGN_OR);
    }
    return shown;
}

POINT MonitorLayout::ToolbarStart(SIZE size) const
{
    return POINT{Primary().right - size.cx - kToolbarFromRight, Primary().top + kToolbarFromTop};
}

bool MonitorLayout::HoldsCentreOf(const RECT& window) const
{
    // A window from x = 1900 to 1960 has its centre at 1930, off a monitor spanning 0 to 1920.
    const POINT centre{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
    return std::any_of(m_monitors.begin(), m_monitors.end(),
                       [&](const RECT& monitor) { return ::PtInRect(&monitor, centre) != FALSE; });
}
