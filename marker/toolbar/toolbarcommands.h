// What the toolbar sends on: the choice of tool, Clear and the pen. The
// application passes them to the canvas.
#pragma once

#include "shapes/toolkind.h"

#include <windows.h>

class ToolbarCommands {
public:
    virtual void SelectTool(ToolKind tool) = 0;
    virtual void ClearAll() = 0;
    virtual void SetPen(COLORREF color, int width) = 0;

protected:
    ~ToolbarCommands() = default;
};
