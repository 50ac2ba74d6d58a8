// What the toolbar sends on: the choice of tool, Clear, the pen and the
// options of its menu, which the application passes to the canvas (and
// remembers), and where the toolbar is; and what it asks: the primary
// monitor, where it opens, and how the options are set.
#pragma once

#include "shapes/toolkind.h"

#include <windows.h>

class ToolbarCommands {
public:
    virtual void SelectTool(ToolKind tool) = 0;
    virtual void ClearAll() = 0;
    virtual void SetPen(COLORREF color, int width) = 0;
    virtual RECT GetPrimaryMonitorRect() const = 0;
    // A drag of the toolbar ended with its top-left corner at `topLeft`.
    virtual void ToolbarMoved(POINT topLeft) = 0;
    // The toolbar's window exists and is in its place.
    virtual void ToolbarShown() = 0;
    // Smooth ink, for the strokes begun from now on.
    virtual bool IsSmoothInk() const = 0;
    virtual void SetSmoothInk(bool smooth) = 0;
    // The whiteboard and the blackboard: white or black over every
    // monitor, under the ink and the toolbar (at most one at a time).
    virtual bool IsWhiteboardShown() const = 0;
    virtual void ShowWhiteboard(bool shown) = 0;
    virtual bool IsBlackboardShown() const = 0;
    virtual void ShowBlackboard(bool shown) = 0;
    // The zoom: the monitor under the pointer magnified, to draw on.
    virtual bool IsZoomed() const = 0;
    virtual void ShowZoom(bool shown) = 0;
    // The spotlight: everything dimmed but a circle around the pointer.
    virtual bool IsSpotlightShown() const = 0;
    virtual void ShowSpotlight(bool shown) = 0;
    // Shown clicks: a fading ring at every press.
    virtual bool AreClicksShown() const = 0;
    virtual void ShowClicks(bool shown) = 0;
    // While the toolbar's menu is open, clicks go to it and draw nothing,
    // and every key is its own (the drawing-mode keys are off).
    virtual void MenuOpen(bool open) = 0;

protected:
    ~ToolbarCommands() = default;
};
