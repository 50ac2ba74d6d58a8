// What the toolbar sends on: the choice of tool, Clear and the pen, which
// the application passes to the canvas (and remembers), and where the
// toolbar is; and what it asks: the primary monitor, where it opens.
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

protected:
    ~ToolbarCommands() = default;
};
