// Thousands of strokes of every tool, committed, discarded, erased and
// cleared, through the router as the hook would call it, with every paint:
// afterwards the process holds exactly as many GDI objects (the tiles'
// regions and their window shapes among them) and windows as before: the
// tile windows made for the strokes are gone again after each Clear.
#include "tests/gdicount.h"
#include "tests/markerfixture.h"

#include <gtest/gtest.h>

namespace {

int WindowsOfThisThread()
{
    int count = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND, LPARAM counter) {
            ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

class GdiObjects : public MarkerFixture {
protected:
    bool Hook(UINT message, POINT pt) { return Canvas().OnMouseHook(message, pt); }

    // One stroke of the current tool at a place that depends on `n`, with
    // a paint of the live stroke and one after the release; every seventh
    // is cancelled with a right press.
    void StrokeNumber(int n)
    {
        const POINT start{100 + (n * 37) % 900, 100 + (n * 53) % 500};
        Hook(WM_LBUTTONDOWN, start);
        for (int step = 1; step <= 4; ++step)
            Hook(WM_MOUSEMOVE, POINT{start.x + step * 15, start.y + step * (n % 2 ? 9 : -9)});
        PumpMessages();
        if (n % 7 == 0) {
            Hook(WM_RBUTTONDOWN, start);
            Hook(WM_RBUTTONUP, start);
        }
        Hook(WM_LBUTTONUP, POINT{start.x + 60, start.y + 30});
        PumpMessages();
    }
};

TEST_F(GdiObjects, ThousandsOfStrokesLeaveTheCountUnchanged)
{
    const ToolKind tools[] = {ToolHighlighter, ToolLine,          ToolRectangle, ToolFilledRectangle,
                              ToolEllipse,     ToolFilledEllipse, ToolEraser};
    constexpr int kStrokesPerTool = 300;
    const int widths[] = {2, 6, 10, 16, 20};

    // One round first, so that whatever the platform keeps once is kept
    // (Wine keeps some objects once windows were made; every tile's window
    // is made here by a rectangle over the whole desktop).
    for (ToolKind tool : tools) {
        Canvas().SelectTool(tool);
        StrokeNumber(1);
    }
    Canvas().SelectTool(ToolFilledRectangle);
    RECT desktop;
    Canvas().GetWindowRect(&desktop);
    Stroke({desktop.left, desktop.top}, {desktop.right, desktop.bottom});
    Canvas().ClearAll();
    PumpMessages();
    const int before = GdiObjectHeadroom();
    const int windowsBefore = WindowsOfThisThread();

    int strokes = 0;
    for (ToolKind tool : tools) {
        Canvas().SelectTool(tool);
        for (int n = 0; n < kStrokesPerTool; ++n, ++strokes) {
            Canvas().SetPen(n % 11 == 0 ? kKey : RGB(n % 256, 80, 200), widths[n % 5]);
            StrokeNumber(n);
            if (n % 100 == 99) {
                Canvas().ClearAll();
                PumpMessages();
            }
        }
    }
    Canvas().SelectTool(ToolRelease);
    PumpMessages();

    const int after = GdiObjectHeadroom();
    std::printf(
        "%d strokes; GDI objects that can still be created: %d before, %d after; "
        "%d windows (%zu tiles) before, %d after\n",
        strokes, before, after, windowsBefore, Canvas().Tiles().size(), WindowsOfThisThread());
    EXPECT_EQ(before, after);
    EXPECT_EQ(windowsBefore, WindowsOfThisThread());
}

}  // namespace
