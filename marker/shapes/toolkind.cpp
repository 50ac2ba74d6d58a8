/*
 * Maps a tool number to a new shape that the caller owns. Only the eraser and the highlighter take
 * the smooth choice; the other shapes are built the same way whatever it is.
 */
#include "shapes/toolkind.h"

#include "shapes/arrowshape.h"
#include "shapes/freehandshape.h"
#include "shapes/twopointshapes.h"

std::unique_ptr<Shape> MakeShapeForTool(ToolKind tool, bool smooth)
{
    switch (tool) {
    case ToolEraser: return std::make_unique<EraserShape>(smooth);
    case ToolHighlighter: return std::make_unique<FreehandShape>(smooth);
    case ToolLine: return std::make_unique<LineShape>();
    case ToolRectangle: return std::make_unique<RectangleShape>();
    case ToolFilledRectangle: return std::make_unique<FilledRectangleShape>();
    case ToolEllipse: return std::make_unique<EllipseShape>();
    case ToolFilledEllipse: return std::make_unique<FilledEllipseShape>();
    case ToolArrow: return std::make_unique<ArrowShape>();
    // Crisp in both inks: once released it is shown by a window shaped by
    // its region.
    case ToolVanishing: return std::make_unique<FreehandShape>();
    // Release, text and unknown numbers end here, so callers must be ready for a null pointer.
    default: return nullptr;
    }
}
