// What the toolbar tells the program about the user's choices, so that
// they can be remembered and acted on (the keyboard hook follows the mode).
#pragma once

#include "shapes/toolkind.h"

#include <windows.h>

class ToolbarObserver {
public:
    virtual void OnPenChosen(COLORREF color, int width) = 0;
    // Every tool command, ToolRelease included.
    virtual void OnToolChosen(ToolKind tool) = 0;
    // A drag of the toolbar ended with its top-left corner at `topLeft`.
    virtual void OnToolbarMoved(POINT topLeft) = 0;
    // The toolbar's window exists and is placed.
    virtual void OnToolbarReady() = 0;

protected:
    ~ToolbarObserver() = default;
};
