// The canvas on a real window: strokes driven through its operations, the
// window shape read back with GetWindowRgn after the paints, the committed
// image read pixel by pixel.
#include "shapes/shape.h"
#include "tests/markerfixture.h"
#include "tests/regiontesting.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

CRgn Rect(int l, int t, int r, int b)
{
    // The right and bottom edges are excluded, as GDI does it: Rect(100, 100, 300, 200) holds
    // columns 100 to 299 and rows 100 to 199.
    CRgn rgn;
    rgn.CreateRectRgn(l, t, r, b);
    return rgn;
}

CRgn Minus(CRgn a, HRGN b)
{
    // GDI allows the destination to be one of the sources. Because `a` is a parameter by value,
    // the caller gets the difference as a new region.
    a.CombineRgn(a, b, RGN_DIFF);
    return a;
}

class CanvasWindow : public MarkerFixture {
protected:
    // The blue filled rectangle of the worked example.
    void DrawBlueRectangle()
    {
        Canvas().SelectTool(ToolFilledRectangle);
        Stroke({100, 100}, {300, 200});
    }
    COLORREF Committed(int x, int y) { return Canvas().GetCommittedImage().GetPixel(x, y); }
    // Draw at `pt` and pump the messages before calling this: a tile may have no window, and such
    // a tile is skipped. The throw makes the test fail with a message where a null window would
    // otherwise be dereferenced.
    TileWindow& TileWindowAt(POINT pt)
    {
        for (const auto& tile : Canvas().Tiles())
            if (::PtInRect(&tile->Area(), pt) && tile->Window())
                return *tile->Window();
        throw std::logic_error("no tile window there");
    }
};

TEST_F(CanvasWindow, StartsWithAnEmptyShapeAndTheReleaseTool)
{
    RECT box;
    EXPECT_EQ(NULLREGION, WindowShape().GetRgnBox(&box));
    EXPECT_EQ(ToolRelease, Canvas().GetTool());
    EXPECT_FALSE(Cursor().IsWindowVisible());
    RECT window;
    Canvas().GetWindowRect(&window);
    EXPECT_EQ(0, window.left);
    EXPECT_EQ(0, window.top);
    // One pixel more than the screen on each axis: on a screen 1280 wide the right edge is 1281.
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN) + 1, window.right);
    EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN) + 1, window.bottom);
    EXPECT_TRUE(Canvas().GetExStyle() & WS_EX_TOPMOST);
    // Windows sends no mouse input to a disabled window, so strokes cannot come from the canvas's
    // own mouse messages.
    EXPECT_TRUE(Canvas().GetStyle() & WS_DISABLED);
}

TEST_F(CanvasWindow, CommittedRectangleIsTheWindowShapeAndShowsOnScreen)
{
    DrawBlueRectangle();
    CRgn shape = WindowShape();
    EXPECT_TRUE(SamePixels(Rect(100, 100, 300, 200), shape)) << DescribeRegion(shape);
    // The corner pixels pin the half-open bounds: (299, 199) is the last blue pixel and x = 300 is
    // already key colour.
    EXPECT_EQ(kBlue, Committed(100, 100));
    EXPECT_EQ(kBlue, Committed(299, 199));
    EXPECT_EQ(kKey, Committed(300, 199));
    EXPECT_EQ(kKey, Committed(99, 150));

    ScreenCapture screen;
    EXPECT_EQ(kBlue, screen.Pixel(100, 100));
    EXPECT_EQ(kBlue, screen.Pixel(299, 199));
    // Just outside the shape the screen shows what lies behind the canvas, so neither the pen's
    // blue nor the key colour may appear there.
    EXPECT_NE(kBlue, screen.Pixel(300, 150));
    EXPECT_NE(kKey, screen.Pixel(300, 150));
}

TEST_F(CanvasWindow, LiveStrokeIsAddedToTheShapeDuringTheDrag)
{
    DrawBlueRectangle();
    Canvas().SelectTool(ToolLine);
    Canvas().BeginStroke({400, 400});
    Canvas().DragStroke({500, 400});
    // The shape follows in the paints, so they have to run before it is read. The stroke is still
    // open here, with no EndStroke.
    PumpMessages();
    CRgn line = CRgn::FromHandle(MakeLineRegion(400, 400, 500, 400, 10));
    line.CombineRgn(line, Rect(100, 100, 300, 200), RGN_OR);
    EXPECT_TRUE(SamePixels(line, WindowShape()));
    EXPECT_EQ(kKey, Committed(450, 400)) << "the committed image changes only at the release";
}

TEST_F(CanvasWindow, EraserCutsDuringTheDragAndAfterTheRelease)
{
    DrawBlueRectangle();
    Canvas().SelectTool(ToolEraser);  // pen width 10: a 14-pixel band
    Canvas().BeginStroke({200, 80});
    Canvas().DragStroke({200, 220});
    PumpMessages();
    CRgn band = CRgn::FromHandle(MakeLineRegion(200, 80, 200, 220, 14));
    // The drag and the release end at the same point, so this one region is the expected shape
    // both for the live eraser and for the committed one.
    CRgn expected = Minus(Rect(100, 100, 300, 200), band);
    EXPECT_TRUE(SamePixels(expected, WindowShape())) << DescribeRegion(WindowShape());
    EXPECT_EQ(kBlue, Committed(200, 150)) << "the committed image changes only at the release";

    Canvas().EndStroke({200, 220}, true);
    PumpMessages();
    EXPECT_TRUE(SamePixels(expected, WindowShape()));
    EXPECT_EQ(kKey, Committed(200, 150));
    // x = 150 lies well away from the band around x = 200, so the release must leave it blue.
    EXPECT_EQ(kBlue, Committed(150, 150));
}

TEST_F(CanvasWindow, EraserOverEmptySpaceLeavesTheShapeAlone)
{
    DrawBlueRectangle();
    Canvas().SelectTool(ToolEraser);
    // The eraser's path misses the rectangle altogether. It must only subtract, so its own band
    // may not turn up in the shape.
    Stroke({500, 500}, {700, 600});
    EXPECT_TRUE(SamePixels(Rect(100, 100, 300, 200), WindowShape()));
}

TEST_F(CanvasWindow, KeyColourPenCutsAnEllipticHole)
{
    DrawBlueRectangle();
    // Drawing in the key colour takes pixels out of the drawing: they read as kKey afterwards and
    // leave the window shape, as with the eraser.
    Canvas().SetPen(kKey, 10);
    Canvas().SelectTool(ToolFilledEllipse);
    Stroke({150, 120}, {250, 180});
    CRgn hole;
    // Right and bottom are one more than the stroke's end point, 251 and 181 for (250, 180). The
    // filled rectangles in these tests need no such extra pixel.
    hole.CreateEllipticRgn(150, 120, 251, 181);
    EXPECT_TRUE(SamePixels(Minus(Rect(100, 100, 300, 200), hole), WindowShape()));
    EXPECT_EQ(kKey, Committed(200, 150));
}

TEST_F(CanvasWindow, LaterStrokeCoversAnEarlierOneAndTheShapeIsTheirUnion)
{
    DrawBlueRectangle();
    // The tool is still the filled rectangle chosen by DrawBlueRectangle; only the colour changes.
    Canvas().SetPen(kRed, 10);
    Stroke({250, 150}, {400, 300});
    CRgn both = Rect(100, 100, 300, 200);
    both.CombineRgn(both, Rect(250, 150, 400, 300), RGN_OR);
    EXPECT_TRUE(SamePixels(both, WindowShape()));
    // (260, 160) lies in both rectangles and shows the later one; (240, 160) lies only in the blue
    // one.
    EXPECT_EQ(kRed, Committed(260, 160));
    EXPECT_EQ(kBlue, Committed(240, 160));
}

TEST_F(CanvasWindow, ClearAllDuringAStrokeDropsItAndEmptiesTheShape)
{
    DrawBlueRectangle();
    Canvas().BeginStroke({500, 500});
    Canvas().DragStroke({600, 600});
    PumpMessages();
    Canvas().ClearAll();
    EXPECT_FALSE(Canvas().IsStroking());
    // The hook may still deliver the rest of the drag after the clear. Without a stroke in
    // progress both calls must do nothing.
    Canvas().DragStroke({700, 700});
    Canvas().EndStroke({700, 700}, true);
    PumpMessages();
    RECT box;
    EXPECT_EQ(NULLREGION, WindowShape().GetRgnBox(&box));
    EXPECT_EQ(kKey, Committed(150, 150));
    // A stroke that went on from (500, 500) to (700, 700) would have covered this pixel.
    EXPECT_EQ(kKey, Committed(650, 650));
}

TEST_F(CanvasWindow, SetPenDuringADragChangesOnlyTheNextStroke)
{
    Canvas().SelectTool(ToolLine);
    Canvas().BeginStroke({100, 300});
    // The stroke took its pen at BeginStroke, so it stays blue and 10 wide although the pen
    // changes before its first move.
    Canvas().SetPen(kRed, 20);
    Canvas().DragStroke({300, 300});
    Canvas().EndStroke({300, 300}, true);
    PumpMessages();
    EXPECT_TRUE(SamePixels(CRgn::FromHandle(MakeLineRegion(100, 300, 300, 300, 10)), WindowShape()));
    EXPECT_EQ(kBlue, Committed(200, 300));

    Stroke({100, 500}, {300, 500});
    EXPECT_EQ(kRed, Committed(200, 500));
    EXPECT_EQ(kRed, Committed(200, 509)) << "20 pixels wide";
}

TEST_F(CanvasWindow, SelectToolDuringADragKeepsTheStrokeInProgress)
{
    Canvas().SelectTool(ToolFilledRectangle);
    Canvas().BeginStroke({100, 100});
    // GetTool reports the ellipse at once, but the stroke under way ends as the filled rectangle
    // it began as.
    Canvas().SelectTool(ToolEllipse);
    EXPECT_TRUE(Canvas().IsStroking());
    Canvas().DragStroke({300, 200});
    Canvas().EndStroke({300, 200}, true);
    PumpMessages();
    EXPECT_TRUE(SamePixels(Rect(100, 100, 300, 200), WindowShape()));
    EXPECT_EQ(ToolEllipse, Canvas().GetTool());
}

TEST_F(CanvasWindow, IdleRepaintLeavesTheTileShapesAlone)
{
    DrawBlueRectangle();
    // Put a marker shape on a tile behind the canvas's back: a paint with
    // nothing changed must not replace it.
    TileWindow& tile = TileWindowAt({260, 130});
    // The window owns the region after SetWindowRgn, so it is not deleted here. FALSE asks for no
    // redraw; the Invalidate below brings the paint under test.
    tile.SetWindowRgn(::CreateRectRgn(0, 0, 1, 1), FALSE);
    tile.Invalidate(FALSE);
    PumpMessages();
    // GetWindowRgn copies into a region that must already exist, hence the empty one.
    CRgn marker = Rect(0, 0, 0, 0);
    tile.GetWindowRgn(marker);
    EXPECT_TRUE(SamePixels(Rect(0, 0, 1, 1), marker));

    // A change within the tile gives it its part of the drawing once more.
    Canvas().SelectTool(ToolFilledRectangle);
    // The stroke touches the rectangle's right edge at x = 300. The tile must then replace the 1
    // by 1 marker shape, or the union read back would lack that tile's part.
    Stroke({300, 140}, {310, 150});
    CRgn both = Rect(100, 100, 300, 200);
    both.CombineRgn(both, Rect(300, 140, 310, 150), RGN_OR);
    EXPECT_TRUE(SamePixels(both, WindowShape()));
}

TEST_F(CanvasWindow, DiscardedStrokeLeavesNothing)
{
    Canvas().SelectTool(ToolFilledRectangle);
    Canvas().BeginStroke({100, 100});
    Canvas().DragStroke({300, 200});
    // False discards the stroke: neither the shape nor the committed image may keep any of it.
    Canvas().EndStroke({300, 200}, false);
    PumpMessages();
    RECT box;
    EXPECT_EQ(NULLREGION, WindowShape().GetRgnBox(&box));
    EXPECT_EQ(kKey, Committed(150, 150));
}

TEST_F(CanvasWindow, SelectingAToolShowsTheCursorWindowParkedBehindTheCanvas)
{
    Canvas().SelectTool(ToolLine);
    EXPECT_TRUE(Cursor().IsWindowVisible());
    RECT parked;
    Cursor().GetWindowRect(&parked);
    // A window of 3 by 3 pixels that ends just before the canvas's corner at (0, 0), until a mouse
    // move places it.
    EXPECT_EQ(-3, parked.left);
    EXPECT_EQ(-3, parked.top);
    EXPECT_EQ(0, parked.right);
    EXPECT_EQ(0, parked.bottom);
    EXPECT_NE(nullptr, Cursor().m_hCursor);
    // GW_HWNDNEXT gives the next window down in the Z order, so the cursor window lies directly
    // beneath the canvas.
    EXPECT_EQ(Cursor().GetSafeHwnd(), ::GetWindow(Canvas(), GW_HWNDNEXT));

    Canvas().SelectTool(ToolRelease);
    EXPECT_FALSE(Cursor().IsWindowVisible());
    EXPECT_EQ(nullptr, Cursor().m_hCursor);
}

}  // namespace

namespace {

// The canvas's state: its committed image's pixels in an area and its shape.
struct CanvasState {
    ScreenCapture pixels;
    CRgn shape;
};

class CanvasHistory : public CanvasWindow {
protected:
    CanvasState State()
    {
        // The area takes in the end points of the strokes in the undo and redo test. ExpectState
        // walks the same bounds, so change both together.
        return {ScreenCapture(Canvas().GetCommittedImage(), RECT{80, 60, 420, 240}), WindowShape()};
    }
    void ExpectState(const CanvasState& expected, const char* what)
    {
        const CanvasState now = State();
        // Counting gives one failure with the number of wrong pixels instead of up to 61 200 of
        // them (340 by 180).
        int different = 0;
        for (int y = 60; y < 240; ++y)
            for (int x = 80; x < 420; ++x)
                different += expected.pixels.Pixel(x, y) != now.pixels.Pixel(x, y);
        EXPECT_EQ(0, different) << what;
        EXPECT_TRUE(SamePixels(expected.shape, now.shape)) << what << ": " << DescribeRegion(now.shape);
    }
};

TEST_F(CanvasHistory, EveryKindOfChangeIsUndoneAndRedoneExactly)
{
    // Index 0 is the empty drawing, 1 to 4 follow the four strokes and 5 follows the clear, so
    // states[i] is the drawing after i changes.
    std::vector<CanvasState> states;
    states.push_back(State());
    DrawBlueRectangle();
    states.push_back(State());
    Canvas().SetPen(kRed, 16);
    Canvas().SelectTool(ToolHighlighter);
    Stroke({90, 150}, {400, 160});
    states.push_back(State());
    Canvas().SelectTool(ToolEraser);
    Stroke({200, 70}, {210, 230});
    states.push_back(State());
    Canvas().SetPen(kKey, 10);
    Canvas().SelectTool(ToolFilledEllipse);
    Stroke({250, 110}, {350, 190});
    states.push_back(State());
    Canvas().ClearAll();
    PumpMessages();
    states.push_back(State());

    // The drawing stands at state 5, so the first undo must give state 4. Five undos use up the
    // history, which also shows that SetPen and SelectTool record no step of their own.
    for (int i = 4; i >= 0; --i) {
        EXPECT_TRUE(Canvas().Undo());
        PumpMessages();
        ExpectState(states[i], "undone");
    }
    EXPECT_FALSE(Canvas().Undo());
    for (size_t i = 1; i < states.size(); ++i) {
        EXPECT_TRUE(Canvas().Redo());
        PumpMessages();
        ExpectState(states[i], "redone");
    }
    EXPECT_FALSE(Canvas().Redo());
}

TEST_F(CanvasHistory, KeepsTheLastChangesAndClearingAnEmptyDrawingIsNoChange)
{
    Canvas().ClearAll();
    EXPECT_EQ(0u, Canvas().History().UndoCount());
    Canvas().SelectTool(ToolFilledRectangle);
    // Twenty more than the history holds, so exactly the first twenty strokes drop out of it.
    const int strokes = static_cast<int>(DrawingHistory::kMaxChanges) + 20;
    for (int i = 0; i < strokes; ++i) {
        // Squares of 5 pixels on a grid of 10, twenty to a row, so none touches another: stroke 25
        // starts at (150, 110).
        const int x = 100 + i % 20 * 10, y = 100 + i / 20 * 10;
        Canvas().BeginStroke({x, y});
        Canvas().EndStroke({x + 5, y + 5}, true);
    }
    PumpMessages();
    int undone = 0;
    while (Canvas().Undo())
        ++undone;
    PumpMessages();
    EXPECT_EQ(static_cast<int>(DrawingHistory::kMaxChanges), undone);
    // Strokes 0 to 19 fill the row at y = 100. Their steps are gone, so undoing everything else
    // leaves just them.
    CRgn first20;
    first20.CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < 20; ++i)
        first20.CombineRgn(first20, Rect(100 + i * 10, 100, 105 + i * 10, 105), RGN_OR);
    EXPECT_TRUE(SamePixels(first20, WindowShape()))
        << "the oldest changes are no longer kept: " << DescribeRegion(WindowShape());
}

}  // namespace
