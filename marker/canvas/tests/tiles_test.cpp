// The canvas's tiles on real windows: where they lie and how they stack,
// and long strokes across many of them, fed through the router as the hook
// feeds it (several moves recorded before the canvas gets to apply them).
#include "shapes/freehandshape.h"
#include "tests/markerfixture.h"
#include "tests/regiontesting.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class CanvasTiles : public MarkerFixture {
protected:
    // A looping scribble over most of the screen (below the toolbar),
    // crossing dozens of tiles.
    static std::vector<POINT> Scribble()
    {
        std::vector<POINT> path;
        for (int i = 0; i <= 400; ++i)
            path.push_back(POINT{640 + static_cast<int>(560 * std::sin(i * 0.031)),
                                 440 + static_cast<int>(300 * std::sin(i * 0.047))});
        return path;
    }

    // The stroke the current pen and `tool` make along `path`, built
    // directly, as the reference of what must show.
    CRgn Reference(FreehandShape&& shape, const std::vector<POINT>& path, int width)
    {
        shape.SetColorAndWidth(kBlue, width);
        shape.SetKeyColor(kKey);
        shape.Begin(path.front().x, path.front().y);
        for (const POINT& pt : path)
            shape.DragTo(pt.x, pt.y);
        shape.End(path.back().x, path.back().y);
        return CRgn::FromHandle(shape.CreateRegion());
    }

    // Press, every move and the release through the router, with `pumpEvery`
    // moves recorded between two turns of the message loop.
    void HookStroke(const std::vector<POINT>& path, size_t pumpEvery)
    {
        Canvas().OnMouseHook(WM_LBUTTONDOWN, path.front());
        for (size_t i = 0; i < path.size(); ++i) {
            Canvas().OnMouseHook(WM_MOUSEMOVE, path[i]);
            if (i % pumpEvery == 0)
                PumpMessages();
        }
        Canvas().OnMouseHook(WM_LBUTTONUP, path.back());
        PumpMessages();
    }
};

// Windows only where something showed: none at start, one per square a
// drawing reaches, each above the canvas and below the toolbar, kept with
// an empty shape once the drawing is gone.
TEST_F(CanvasTiles, HaveWindowsOnlyWhereSomethingShowsAboveTheCanvasAndBelowTheToolbar)
{
    auto windows = [this] {
        std::vector<const TileWindow*> found;
        for (const auto& tile : Canvas().Tiles())
            if (tile->Window())
                found.push_back(tile->Window());
        return found;
    };
    EXPECT_TRUE(windows().empty());

    // A rectangle over the whole desktop but the first column of squares.
    Canvas().SelectTool(ToolFilledRectangle);
    const int tile = OverlayCanvas::kTileSize;
    Stroke({tile, 0}, {1280, 800});
    size_t made = 0;
    for (const auto& square : Canvas().Tiles()) {
        RECT window;
        const bool shows = square->Area().right > tile;
        ASSERT_EQ(shows, square->Window() != nullptr) << square->Area().left << "," << square->Area().top;
        if (!shows)
            continue;
        ++made;
        square->Window()->GetWindowRect(&window);
        EXPECT_TRUE(::EqualRect(&window, &square->Area()));
        EXPECT_TRUE(square->Window()->GetStyle() & WS_DISABLED);
        EXPECT_TRUE(square->Window()->GetExStyle() & WS_EX_TOPMOST);
    }
    EXPECT_GT(made, 200u);

    // From the top: the toolbar, every tile window, the canvas, the cursor
    // window; those made after the canvas and toolbar were raised too.
    Canvas().SelectTool(ToolLine);
    Stroke({0, 0}, {tile - 1, 800});
    const size_t shown = windows().size();
    EXPECT_EQ(Canvas().Tiles().size(), shown);
    size_t tilesSeen = 0;
    bool toolbarSeen = false;
    for (HWND wnd = ::GetTopWindow(nullptr); wnd && wnd != Canvas().GetSafeHwnd();
         wnd = ::GetWindow(wnd, GW_HWNDNEXT)) {
        if (wnd == Toolbar().GetSafeHwnd())
            toolbarSeen = true;
        if (::GetWindow(wnd, GW_OWNER) == Canvas().GetSafeHwnd()) {
            EXPECT_TRUE(toolbarSeen) << "a tile above the toolbar";
            ++tilesSeen;
        }
    }
    EXPECT_EQ(shown, tilesSeen);
    EXPECT_EQ(Cursor().GetSafeHwnd(), ::GetWindow(Canvas(), GW_HWNDNEXT));

    Canvas().ClearAll();
    PumpMessages();
    RECT box;
    EXPECT_EQ(NULLREGION, WindowShape().GetRgnBox(&box));
    EXPECT_EQ(shown, windows().size());
}

TEST_F(CanvasTiles, LongStrokeShowsExactlyWhereItWasDrawnWhateverTheMovesPerPaint)
{
    Canvas().SelectTool(ToolHighlighter);
    const std::vector<POINT> path = Scribble();
    const CRgn expected = Reference(FreehandShape(), path, 10);
    for (size_t pumpEvery : {1, 7, 1000}) {
        HookStroke(path, pumpEvery);
        EXPECT_TRUE(SamePixels(expected, WindowShape())) << pumpEvery << " moves per turn";
        Canvas().ClearAll();
        PumpMessages();
    }

    // What shows on screen: blue on the stroke, nothing of the canvas off it.
    HookStroke(path, 3);
    ScreenCapture screen;
    screen.Save("tiles-scribble");
    // The toolbar and the 3 x 3 cursor window (it paints nothing of its
    // own) are left out.
    RECT toolbar, cursor;
    Toolbar().GetWindowRect(&toolbar);
    Cursor().GetWindowRect(&cursor);
    int wrong = 0;
    for (int y = 0; y < 800; y += 3)
        for (int x = 0; x < 1280; x += 3)
            if (!::PtInRect(&toolbar, POINT{x, y}) && !::PtInRect(&cursor, POINT{x, y}))
                wrong += (screen.Pixel(x, y) == kBlue) != (expected.PtInRegion(x, y) != FALSE);
    EXPECT_EQ(0, wrong);
}

TEST_F(CanvasTiles, EraserAcrossManyTilesRemovesExactlyItsPixels)
{
    Canvas().SelectTool(ToolFilledRectangle);
    Stroke({40, 40}, {1240, 760});
    Canvas().SelectTool(ToolEraser);
    const std::vector<POINT> path = Scribble();
    HookStroke(path, 5);

    CRgn expected;
    expected.CreateRectRgn(40, 40, 1240, 760);
    const CRgn eraser = Reference(EraserShape(), path, 10);
    expected.CombineRgn(expected, eraser, RGN_DIFF);
    EXPECT_TRUE(SamePixels(expected, WindowShape()));
    for (const POINT& pt : path)
        EXPECT_EQ(kKey, Canvas().GetCommittedImage().GetPixel(pt.x, pt.y));
    EXPECT_EQ(kBlue, Canvas().GetCommittedImage().GetPixel(45, 45));
}

}  // namespace
