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
};

// Whether `tool` draws (makes a shape); false for ToolRelease and for any
// number outside the drawing tools.
inline bool IsDrawingTool(ToolKind tool) { return tool >= ToolEraser && tool <= ToolFilledEllipse; }

// The shape a left press makes with `tool` in crisp or `smooth` ink; none
// for ToolRelease and for any number outside the drawing tools.
std::unique_ptr<Shape> MakeShapeForTool(ToolKind tool, bool smooth = false);
