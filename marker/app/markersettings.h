// The choices the marker remembers per user between runs: pen colour and
// width, the drawing tool that drawing mode returns to, where the toolbar
// was left, whether the ink is smooth, the spotlight's radius and whether
// clicks are shown. Kept under HKCU\Software\Kelvo\Screen marker; a value
// that is missing, of the wrong type or out of range reads as its default.
#pragma once

#include "app/spotlight.h"
#include "shapes/toolkind.h"

#include <windows.h>

#include <optional>

struct MarkerSettings {
    COLORREF color = 0x00FF0000;
    int width = 10;
    ToolKind drawingTool = ToolHighlighter;
    // The toolbar's top-left corner; none: its default place.
    std::optional<POINT> toolbarPosition;
    bool smoothInk = false;
    // In pixels at 96 DPI.
    int spotlightRadius = Spotlight::kDefaultRadius;
    bool showClicks = false;
};

// The values as found in the registry; none where a value is missing or
// not a DWORD.
struct StoredSettings {
    std::optional<DWORD> color;
    std::optional<DWORD> width;
    std::optional<DWORD> tool;
    std::optional<DWORD> toolbarX;
    std::optional<DWORD> toolbarY;
    std::optional<DWORD> smoothInk;
    std::optional<DWORD> spotlightRadius;
    std::optional<DWORD> showClicks;
};

// Keeps what is valid of `stored`, defaults for the rest. A colour must be
// one the toolbar offers (palette or key colour), a width one of its
// widths, a tool a drawing tool, smooth ink 0 or 1, the spotlight's radius
// one of the radii it can be given, shown clicks 0 or 1; the position is taken as it is (whether it
// is on a monitor is decided where the toolbar's size is known).
MarkerSettings ValidSettings(const StoredSettings& stored);

// Reading and writing the registry key. Writes go out at once, one value
// per call, so that nothing chosen is lost if the program is ended hard.
namespace settingsstore {

extern const wchar_t kKeyPath[];

StoredSettings Read();
MarkerSettings Load();
void SavePen(COLORREF color, int width);
void SaveDrawingTool(ToolKind tool);
void SaveToolbarPosition(POINT topLeft);
void SaveSmoothInk(bool smooth);
void SaveSpotlightRadius(int radius);
void SaveShowClicks(bool shown);

}  // namespace settingsstore
