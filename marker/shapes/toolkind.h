// The drawing tools, numbered as the toolbar passes them to the canvas.
#pragma once

#include <memory>

class Shape;

enum ToolKind {
    ToolRelease = 0,  // drawing off: the mouse belongs to the desktop
    ToolEraser = 1,
    ToolHighlighter = 2,
    ToolLine = 3,
    ToolRectangle = 4,
    ToolFilledRectangle = 5,
    ToolEllipse = 6,
    ToolFilledEllipse = 7,
    ToolArrow = 8,
    ToolText = 9,        // a click opens a text box; no drag shape
    ToolVanishing = 10,  // freehand ink that goes away by itself
};

constexpr ToolKind kLastDrawingTool = ToolVanishing;

// Whether `tool` draws (makes a shape); false for ToolRelease and for any
// number outside the drawing tools.
inline bool IsDrawingTool(ToolKind tool) { return tool >= ToolEraser && tool <= kLastDrawingTool; }

// Whether a left drag with `tool` draws a stroke (every drawing tool but
// the text tool, whose click opens a text box instead).
inline bool DrawsStrokes(ToolKind tool) { return IsDrawingTool(tool) && tool != ToolText; }

// The shape a left press makes with `tool` in crisp or `smooth` ink; none
// for ToolRelease, the text tool and any number outside the drawing tools.
std::unique_ptr<Shape> MakeShapeForTool(ToolKind tool, bool smooth = false);
