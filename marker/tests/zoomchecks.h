// Checking the zoom from outside: a window of fixed blocks to magnify, and
// the comparison of the magnified screen with the picture it was taken
// from, mapped as the zoom maps it.
#pragma once

#include "tests/screen.h"

#include <windows.h>

namespace zoomchecks {

// The colour of the blocks at (x, y): no two neighbours alike, none blue
// (the pen) and none the canvas's key colour.
COLORREF PatternAt(int x, int y);

// A window of the blocks over `area`, of this program (it paints when the
// program handles its messages).
class PatternWindow {
public:
    explicit PatternWindow(const RECT& area);
    ~PatternWindow();
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

private:
    HWND m_hWnd;
};

struct MappingResult {
    int checked = 0;
    int wrong = 0;
    POINT firstWrong{-1, -1};
};

// Compares `monitor` on screen, magnified `scale` times with the pointer at
// `pointer`, to the picture `before` (a capture of the screen before the
// zoom, with the blocks where `toolbar` was: the zoom leaves it out) mapped
// linearly: the pointer's place on the monitor is the same fraction of the
// picture. A pixel is compared only where the picture is one colour within
// 2 pixels of its mapped point (away from the edges of blocks and strokes,
// which smoothing blends), and then within 2 levels per channel; the
// toolbar and the pointer's surroundings are left out.
MappingResult CheckMapping(const ScreenCapture& before, const RECT& monitor, const RECT& toolbar,
                           double scale, POINT pointer);

}  // namespace zoomchecks
