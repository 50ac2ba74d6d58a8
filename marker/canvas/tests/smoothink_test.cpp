// Smooth ink on the canvas, read from its committed picture (colour and
// coverage per pixel) and its tiles' window shapes: the shapes are always
// the pixels of non-zero coverage; edges are partly covered and insides
// wholly; the highlighter is see-through, even where it crosses itself,
// and builds up; the eraser takes coverage away with a soft edge; undo and
// redo bring coverage back exactly; a stroke keeps the ink it began with.
#include "canvas/inkimage.h"
#include "framework/dibsection.h"
#include "tests/markerfixture.h"
#include "tests/regiontesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws strokes through the canvas and checks the picture and the window shapes that come of them.
// Committed() copies the picture into memory, CoverageAt() reads the top byte of one pixel, and
// Inked() turns the covered pixels into a region. LookOfDrawing() joins these: it counts partly
// and wholly covered pixels and compares that region with the shape of the windows. The area
// starts at (0, 0), so stroke points, region coordinates and places in the copied picture are the
// same numbers.
constexpr RECT kArea{0, 0, 640, 480};

class SmoothInk : public MarkerFixture {
protected:
    void SetUp() override
    {
        MarkerFixture::SetUp();
        Canvas().SetSmoothInk(true);
    }

    // The committed picture of kArea, 0xAARRGGBB (A: coverage).
    std::vector<std::uint32_t> Committed()
    {
        const int width = kArea.right - kArea.left;
        const int height = kArea.bottom - kArea.top;
        DibSection copy(width, height);
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = memory.SelectObject(copy.bitmap.GetSafeHandle());
        ::BitBlt(memory, 0, 0, width, height, Canvas().GetCommittedImage(), kArea.left, kArea.top, SRCCOPY);
        ::GdiFlush();
        // The blit may still wait in GDI's batch, so the flush above has to come before the bits
        // are read straight from memory. The vector is a copy because the bitmap goes when this
        // method returns.
        std::vector<std::uint32_t> pixels(copy.pixels, copy.pixels + std::size_t(width) * height);
        memory.SelectObject(previous);
        return pixels;
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y)
    {
        // Rows follow each other from the top without padding: (150, 150) is at 150 * 640 + 150 =
        // 96150. There is no range check, so the point must lie in kArea.
        return pixels[std::size_t(y) * (kArea.right - kArea.left) + x];
    }
    static int CoverageAt(const std::vector<std::uint32_t>& pixels, int x, int y)
    {
        return At(pixels, x, y) >> 24;
    }

    // The pixels of kArea with some coverage.
    static CRgn Inked(const std::vector<std::uint32_t>& pixels)
    {
        CRgn inked;
        // CombineRgn() needs a target that already exists, so it starts as an empty region.
        inked.CreateRectRgn(0, 0, 0, 0);
        for (int y = kArea.top; y < kArea.bottom; ++y) {
            for (int x = kArea.left; x < kArea.right;) {
                const int start = x;
                while (x < kArea.right && CoverageAt(pixels, x, y) > 0)
                    ++x;
                if (x > start) {
                    CRgn run;
                    run.CreateRectRgn(start, y, x, y + 1);
                    inked.CombineRgn(inked, run, RGN_OR);
                }
                // Steps on only when no run was found, or the loop would stand still at a blank
                // pixel. With pixels 3 to 5 covered, the run ends with x at 6 and x stays there;
                // the next turn starts at 6, finds nothing and goes on to 7.
                x += x == start;
            }
        }
        return inked;
    }

    // Counts of partly and wholly covered pixels, and whether the window
    // shapes are the inked pixels.
    struct Look {
        int partly = 0;
        int wholly = 0;
        bool shapeIsInk = false;
    };
    Look LookOfDrawing()
    {
        const std::vector<std::uint32_t> pixels = Committed();
        Look look;
        for (std::uint32_t pixel : pixels) {
            const int coverage = pixel >> 24;
            look.partly += coverage > 0 && coverage < 255;
            look.wholly += coverage == 255;
        }
        look.shapeIsInk = SamePixels(Inked(pixels), WindowShape());
        return look;
    }
};

TEST_F(SmoothInk, EveryToolHasSoftEdgesAndItsShapeIsItsInk)
{
    struct Case {
        const char* name;
        ToolKind tool;
        POINT from;
        POINT to;
        bool softEdges;
    };
    const Case cases[] = {
        {"line", ToolLine, {100, 300}, {400, 120}, true},
        {"ellipse", ToolEllipse, {100, 100}, {300, 260}, true},
        {"filled ellipse", ToolFilledEllipse, {100, 100}, {300, 260}, true},
        {"highlighter", ToolHighlighter, {100, 300}, {400, 120}, true},
        {"filled rectangle (edges on pixel borders)", ToolFilledRectangle, {100, 100}, {300, 260}, false},
    };
    for (const Case& c : cases) {
        // Without this the counts would include the strokes of earlier cases.
        Canvas().ClearAll();
        Canvas().SelectTool(c.tool);
        Stroke(c.from, c.to);
        const Look look = LookOfDrawing();
        EXPECT_TRUE(look.shapeIsInk) << c.name;
        // Checked both ways: a filled rectangle with even one partly covered pixel fails too.
        EXPECT_EQ(c.softEdges, look.partly > 0) << c.name;
        EXPECT_EQ(c.tool != ToolHighlighter, look.wholly > 0) << c.name;
    }
}

TEST_F(SmoothInk, TheHighlighterIsEvenWhereItCrossesItselfAndBuildsUpOverAnotherStroke)
{
    Canvas().SelectTool(ToolHighlighter);
    // A bow tie crossing itself at (200, 200).
    Canvas().BeginStroke({100, 100});
    for (POINT pt : {POINT{200, 200}, POINT{300, 300}, POINT{300, 100}, POINT{200, 200}, POINT{100, 300}}) {
        Canvas().DragStroke(pt);
        PumpMessages();
    }
    Canvas().EndStroke({100, 300}, true);
    PumpMessages();
    std::vector<std::uint32_t> pixels = Committed();
    // The first diagonal alone passes (150, 150); the second is at y = 250 there and meets the
    // first at (200, 200).
    const int once = CoverageAt(pixels, 150, 150);
    EXPECT_EQ(static_cast<int>(OverlayCanvas::kHighlighterOpacity), once);
    EXPECT_EQ(once, CoverageAt(pixels, 200, 200)) << "where it crosses itself";
    EXPECT_EQ(At(pixels, 150, 150), At(pixels, 200, 200));

    Stroke({150, 120}, {150, 180});
    pixels = Committed();
    // The second stroke covers only a share of what the first left open, in whole-number
    // arithmetic: an opacity of 128 would give 128 + 128 * 127 / 255 = 191.
    EXPECT_EQ(once + once * (255 - once) / 255, CoverageAt(pixels, 150, 150)) << "two strokes";
    EXPECT_TRUE(LookOfDrawing().shapeIsInk);
}

TEST_F(SmoothInk, TheEraserLeavesASoftEdgeAndUndoAndRedoAreExact)
{
    Canvas().SelectTool(ToolFilledRectangle);
    Stroke({100, 100}, {400, 300});
    const std::vector<std::uint32_t> drawn = Committed();
    Canvas().SelectTool(ToolEraser);
    Stroke({80, 200}, {420, 200});
    const std::vector<std::uint32_t> erased = Committed();
    EXPECT_EQ(0, CoverageAt(erased, 250, 200)) << "wholly erased";
    // Zero coverage is not enough: the colour bits must also be those InkPixel() gives for the key
    // colour.
    EXPECT_EQ(InkPixel(kKey, 0), At(erased, 250, 200));
    int soft = 0;
    // Column 250 is well inside the rectangle, so partly covered pixels here can only come from
    // the eraser's edges.
    for (int y = 180; y < 220; ++y)
        soft += CoverageAt(erased, 250, y) > 0 && CoverageAt(erased, 250, y) < 255;
    EXPECT_GT(soft, 0) << "a soft edge";
    const Look look = LookOfDrawing();
    EXPECT_TRUE(look.shapeIsInk);

    ASSERT_TRUE(Canvas().Undo());
    EXPECT_EQ(drawn, Committed());
    EXPECT_TRUE(LookOfDrawing().shapeIsInk);
    ASSERT_TRUE(Canvas().Redo());
    EXPECT_EQ(erased, Committed());
    EXPECT_TRUE(LookOfDrawing().shapeIsInk);
}

TEST_F(SmoothInk, AStrokeKeepsTheInkItBeganWith)
{
    Canvas().SetSmoothInk(false);
    Canvas().SelectTool(ToolLine);
    Canvas().BeginStroke({100, 300});
    PumpMessages();
    Canvas().SetSmoothInk(true);
    Canvas().DragStroke({400, 120});
    PumpMessages();
    Canvas().EndStroke({400, 120}, true);
    PumpMessages();
    const Look crisp = LookOfDrawing();
    EXPECT_EQ(0, crisp.partly);
    EXPECT_TRUE(crisp.shapeIsInk);
    // The crisp line is still there but had no partly covered pixels, so those counted now come
    // from this stroke.
    Stroke({100, 400}, {400, 220});
    EXPECT_GT(LookOfDrawing().partly, 0) << "the next stroke is smooth";
}

}  // namespace
