// Stroke regions of every tool against the platform's own region
// arithmetic: each case gives the drag and the region it must cover,
// written from the boxes and points of worked examples, and a few pixels
// that must lie inside or outside it.
#include "framework/afxwin.h"
#include "shapes/arrowshape.h"
#include "shapes/freehandshape.h"
#include "shapes/toolkind.h"
#include "shapes/twopointshapes.h"
#include "tests/regiontesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three channels differ (red AA, green BB, blue CC), so mixing them up would change the value.
constexpr COLORREF kKey = 0x00CCBBAA;
// A COLORREF keeps red in its lowest byte, so this value is pure blue.
constexpr COLORREF kBlue = 0x00FF0000;

// The right and bottom edges are exclusive: Rect(100, 100, 300, 200) holds pixel (299, 199) but
// not (300, 150).
CRgn Rect(int l, int t, int r, int b)
{
    CRgn rgn;
    rgn.CreateRectRgn(l, t, r, b);
    return rgn;
}

// MakeLineRegion makes its caps with the same GDI call, so an expected disc is rasterised exactly
// like the one under test.
CRgn Ellipse(int l, int t, int r, int b)
{
    CRgn rgn;
    rgn.CreateEllipticRgn(l, t, r, b);
    return rgn;
}

// Uses the WINDING mode of MakeLineRegion's band; for a single four-cornered band the direction in
// which the corners are listed does not matter.
CRgn Polygon(std::vector<POINT> points)
{
    CRgn rgn;
    rgn.CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING);
    return rgn;
}

// The by-value parameter `a` is both first operand and destination, so the result can be returned
// without making another region.
CRgn Combine(CRgn a, const CRgn& b, int mode)
{
    a.CombineRgn(a, b, mode);
    return a;
}

template <class... Regions>
CRgn Union(const Regions&... parts)
{
    // CombineRgn needs an existing region as its destination, so the union starts from an empty
    // one and the fold adds the parts from left to right.
    CRgn result = Rect(0, 0, 0, 0);
    (result.CombineRgn(result, parts, RGN_OR), ...);
    return result;
}

// A stroke of `tool` with the pen (colour, width): press at the first
// point, a move to each following point, release at the last one.
std::unique_ptr<Shape> Draw(ToolKind tool, COLORREF color, int width, std::vector<POINT> points)
{
    // The result is used without a null check, so `tool` must be one that draws; MakeShapeForTool
    // returns nullptr for ToolRelease and ToolText. `points` must hold at least one position.
    std::unique_ptr<Shape> shape = MakeShapeForTool(tool);
    shape->SetColorAndWidth(color, width);
    shape->SetKeyColor(kKey);
    shape->Begin(points.front().x, points.front().y);
    // With a single point the loop does not run, and the stroke is a press and release on the same
    // pixel, as in the dot cases.
    for (size_t i = 1; i < points.size(); ++i)
        shape->DragTo(points[i].x, points[i].y);
    // After a drag the release repeats the position of the last move, so a shape must cope with
    // receiving the same point twice.
    shape->End(points.back().x, points.back().y);
    return shape;
}

// One row of the region table. `expected` is a function because the rows are static data: the GDI
// regions are then made while the test runs and not during static initialisation. The `inside` and
// `outside` points are probed as well, which checks the result without relying on the region
// comparison.
struct RegionCase {
    std::string name;
    ToolKind tool;
    int width;
    std::vector<POINT> drag;
    std::function<CRgn()> expected;
    std::vector<POINT> inside;
    std::vector<POINT> outside;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in its messages;
// otherwise it would dump the struct's bytes.
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class StrokeRegion : public testing::TestWithParam<RegionCase> {};

// Draws the row's drag and compares the whole region with the expected one, then probes single
// pixels. The checks are EXPECTs, so one failure still lets the remaining pixels be reported.
TEST_P(StrokeRegion, CoversExactlyTheExpectedPixels)
{
    const RegionCase& c = GetParam();
    std::unique_ptr<Shape> shape = Draw(c.tool, kBlue, c.width, c.drag);
    CRgn actual = CRgn::FromHandle(shape->CreateRegion());
    CRgn expected = c.expected();
    EXPECT_TRUE(SamePixels(expected, actual))
        << "expected " << DescribeRegion(expected) << ", got " << DescribeRegion(actual);
    for (POINT p : c.inside)
        EXPECT_TRUE(actual.PtInRegion(p.x, p.y)) << "(" << p.x << ", " << p.y << ") should be in";
    for (POINT p : c.outside)
        EXPECT_FALSE(actual.PtInRegion(p.x, p.y)) << "(" << p.x << ", " << p.y << ") should be out";
}

// Dots follow from half = width / 2: width 10 at 100 gives 95 to 106, the end exclusive. XOR of
// two nested boxes leaves the frame between them: for the 100 to 200 rectangle, columns 95 to 104
// and 194 to 203, ten each. In the small rectangle the inner box, found the same way, would run
// from 105 back to 98; with its corners swapped it is 98 to 105, and the XOR still cuts it out.
// The eraser's 16 becomes 20, hence a half of 10.
const RegionCase kRegionCases[] = {
    {"HighlighterDotIsOneDisc",
     ToolHighlighter,
     10,
     {{100, 100}},
     [] { return Ellipse(95, 95, 106, 106); },
     {{100, 95}, {95, 100}, {100, 100}},
     {{100, 94}, {106, 100}, {95, 95}}},
    {"HorizontalLineIsBandWithRoundCaps",
     ToolLine,
     10,
     {{10, 20}, {110, 20}},
     [] {
         // Here dx = 100 and dy = 0, so px = 0 and py = 5: the band fills rows 15 to 24, while the
         // discs are placed in boxes that run on to row 25.
         return Union(Polygon({{10, 15}, {10, 25}, {110, 25}, {110, 15}}), Ellipse(5, 15, 16, 26),
                      Ellipse(105, 15, 116, 26));
     },
     {{60, 15}, {60, 24}, {7, 20}, {113, 20}},
     {{60, 14}, {60, 25}, {4, 20}, {116, 20}}},
    {"VerticalLineWidthSix",
     ToolLine,
     6,
     {{10, 20}, {10, 120}},
     [] {
         // Half is 3 and k is 3.5; dy = 100 gives px = -3, so the corners start on the right at 13
         // and the band fills columns 7 to 12.
         return Union(Polygon({{13, 20}, {7, 20}, {7, 120}, {13, 120}}), Ellipse(7, 17, 14, 24),
                      Ellipse(7, 117, 14, 124));
     },
     {{7, 70}, {12, 70}, {10, 17}, {10, 121}},
     {{6, 70}, {13, 70}, {10, 16}, {10, 124}}},
    {"DiagonalLineTruncatesTheOffsets",
     ToolLine,
     10,
     {{0, 0}, {100, 100}},
     [] {
         // 5.5 * 0.707 is 3.89, which truncates to 3; rounding would put the corners at 4 and fail
         // this case.
         return Union(Polygon({{3, -3}, {-3, 3}, {97, 103}, {103, 97}}), Ellipse(-5, -5, 6, 6),
                      Ellipse(95, 95, 106, 106));
     },
     {{50, 50}, {52, 48}},
     {{56, 44}, {44, 56}}},
    {"LineWithCoincidentPointsIsTheStartDisc",
     ToolLine,
     10,
     {{50, 50}},
     [] { return Ellipse(45, 45, 56, 56); },
     {{50, 50}},
     {{56, 50}}},
    {"FreehandJoinsSegmentsWithDiscs",
     ToolHighlighter,
     10,
     {{10, 10}, {50, 10}, {50, 50}},
     [] {
         // The disc at the joint (50, 10) fills the outer corner, right of 50 and above 10, which
         // neither band covers.
         return Union(Polygon({{10, 5}, {10, 15}, {50, 15}, {50, 5}}),
                      Polygon({{55, 10}, {45, 10}, {45, 50}, {55, 50}}), Ellipse(5, 5, 16, 16),
                      Ellipse(45, 5, 56, 16), Ellipse(45, 45, 56, 56));
     },
     {{30, 10}, {50, 30}, {54, 10}},
     {{30, 30}, {56, 30}}},
    {"RectangleFrameStraddlesTheEdges",
     ToolRectangle,
     10,
     {{200, 100}, {100, 50}},
     [] { return Combine(Rect(95, 45, 204, 104), Rect(105, 55, 194, 94), RGN_XOR); },
     {{95, 45}, {104, 70}, {203, 103}, {150, 54}},
     {{94, 70}, {105, 70}, {150, 55}, {204, 70}}},
    {"RectangleTooSmallForAHoleKeepsTheSwappedInnerXor",
     ToolRectangle,
     10,
     {{100, 100}, {104, 104}},
     [] { return Combine(Rect(95, 95, 108, 108), Rect(98, 98, 105, 105), RGN_XOR); },
     {{95, 95}, {107, 107}, {97, 101}},
     {{98, 98}, {104, 104}, {101, 101}, {108, 100}}},
    {"EllipseRingWidthTwo",
     ToolEllipse,
     2,
     {{0, 0}, {100, 50}},
     [] { return Combine(Ellipse(-1, -1, 102, 52), Ellipse(1, 1, 100, 50), RGN_XOR); },
     {{50, -1}, {50, 0}},
     {{50, 2}, {50, 25}, {50, -2}}},
    {"FilledRectangleIgnoresTheWidth",
     ToolFilledRectangle,
     20,
     {{100, 100}, {300, 200}},
     [] { return Rect(100, 100, 300, 200); },
     {{100, 100}, {299, 199}},
     {{99, 100}, {300, 150}, {150, 200}}},
    {"FilledRectangleOfZeroWidthIsEmpty",
     ToolFilledRectangle,
     10,
     {{5, 5}, {5, 40}},
     [] { return Rect(0, 0, 0, 0); },
     {},
     {{5, 5}, {5, 20}}},
    {"FilledEllipseOfZeroWidthIsOneColumn",
     ToolFilledEllipse,
     10,
     {{5, 5}, {5, 40}},
     [] { return Ellipse(5, 5, 6, 41); },
     {},
     {{4, 20}, {6, 20}}},
    {"EraserBandIsFourPixelsWider",
     ToolEraser,
     16,
     {{100, 100}},
     [] { return Ellipse(90, 90, 111, 111); },
     {{90, 100}, {100, 90}, {100, 100}},
     {{89, 100}, {111, 100}}},
};

// The last argument names each test after its row, so row names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, StrokeRegion, testing::ValuesIn(kRegionCases),
                         [](const testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

// One row of the bounds table; the right and bottom of `expected` are exclusive, as usual for a
// RECT.
struct BoundsCase {
    std::string name;
    ToolKind tool;
    int width;
    std::vector<POINT> drag;
    RECT expected;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class StrokeBounds : public testing::TestWithParam<BoundsCase> {};

// Checks the exact bounds and also that they enclose the region. Callers that clear or redraw only
// the bounds, such as UpdateCoverage, would leave stray pixels if the region reached beyond them.
TEST_P(StrokeBounds, CoverTheRegionWithMargin)
{
    const BoundsCase& c = GetParam();
    std::unique_ptr<Shape> shape = Draw(c.tool, kBlue, c.width, c.drag);
    RECT bounds;
    shape->GetBounds(bounds);
    // RECT has no equality operator, and comparing side by side shows which one is wrong.
    EXPECT_EQ(c.expected.left, bounds.left);
    EXPECT_EQ(c.expected.top, bounds.top);
    EXPECT_EQ(c.expected.right, bounds.right);
    EXPECT_EQ(c.expected.bottom, bounds.bottom);

    // Nothing of the region lies outside the bounds.
    CRgn region = CRgn::FromHandle(shape->CreateRegion());
    CRgn outside = Rect(-10000, -10000, 10000, 10000);
    // A square far larger than any drag in the table, less the bounds, is everything outside them;
    // its overlap with the region must be empty.
    outside.CombineRgn(outside, Rect(bounds.left, bounds.top, bounds.right, bounds.bottom), RGN_DIFF);
    outside.CombineRgn(outside, region, RGN_AND);
    RECT box;
    // GetRgnBox is called for its return value, which is NULLREGION when the region holds no
    // pixels; the box itself is not used.
    EXPECT_EQ(NULLREGION, outside.GetRgnBox(&box));
}

// The margin is width / 2 + 1. Width 6 gives 4, so points spanning 20 to 90 and 10 to 80 yield
// (16, 6, 94, 84); the eraser's 16 counts as 20 and gives 11. The arrows add the head: 24 + 6 = 30
// above and below the line at 100, and for the short arrow a base at 110 - 48 = 62, less 6, is 56.
const BoundsCase kBoundsCases[] = {
    {"HighlighterDot", ToolHighlighter, 10, {{100, 100}}, {94, 94, 106, 106}},
    {"FreehandGrowsWithEveryMove", ToolHighlighter, 6, {{50, 50}, {20, 80}, {90, 10}}, {16, 6, 94, 84}},
    {"RectangleDraggedBackwards", ToolRectangle, 10, {{200, 100}, {100, 50}}, {94, 44, 206, 106}},
    {"EllipseRing", ToolEllipse, 2, {{0, 0}, {100, 50}}, {-2, -2, 102, 52}},
    {"EraserUsesItsWiderBand", ToolEraser, 16, {{100, 100}}, {89, 89, 111, 111}},
    // Head 4 * 10 + 8 = 48 long, 2 * 24.5 wide across at its base.
    {"ArrowHeadReachesBeyondTheLine", ToolArrow, 10, {{100, 100}, {300, 100}}, {94, 70, 306, 130}},
    {"ShortArrowIsAWholeHeadBehindTheRelease", ToolArrow, 10, {{100, 100}, {110, 100}}, {56, 70, 116, 130}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, StrokeBounds, testing::ValuesIn(kBoundsCases),
                         [](const testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

// A width scaled for the display may be odd (10 at 125 % is 13): a line
// is then exactly that wide across, centred on the dragged points, in
// every direction.
TEST(LineRegion, OddWidthsAreExactlyThatWide)
{
    struct Cut {
        const char* name;
        POINT from, to;
        POINT cutStart;  // a run of pixels across the line's middle
        POINT cutStep;
    };
    // Both directions of each axis are cut because reversing a line flips the sign of its offsets,
    // and the width and centring must not change with it.
    const Cut cuts[] = {
        {"rightwards", {100, 200}, {300, 200}, {200, 150}, {0, 1}},
        {"leftwards", {300, 200}, {100, 200}, {200, 150}, {0, 1}},
        {"downwards", {200, 100}, {200, 300}, {150, 200}, {1, 0}},
        {"upwards", {200, 300}, {200, 100}, {150, 200}, {1, 0}},
    };
    // The even widths check that the extra one-pixel copy is made for odd widths only.
    for (int width : {2, 10, 13, 15, 25}) {
        for (const Cut& cut : cuts) {
            CRgn line = CRgn::FromHandle(MakeLineRegion(cut.from.x, cut.from.y, cut.to.x, cut.to.y, width));
            int inside = 0, first = -1;
            // The run covers 150 to 249 and the line's centre lies at 200, step 50, so even width
            // 25 fits with room on both sides.
            for (int i = 0; i < 100; ++i) {
                const int x = cut.cutStart.x + i * cut.cutStep.x, y = cut.cutStart.y + i * cut.cutStep.y;
                if (line.PtInRegion(x, y)) {
                    ++inside;
                    if (first < 0)
                        first = i;
                }
            }
            EXPECT_EQ(width, inside) << cut.name << ", width " << width;
            // Width 13 must start at step 44 and fill 44 to 56, six on each side of 50. Width 10
            // fills 45 to 54, so an even width has its extra pixel before the centre.
            EXPECT_EQ(50 - width / 2, first) << cut.name << ", width " << width << ": centred";
        }
    }
}

// The arrow's head: widest (its base) one head length before the release
// point, its tip at the release point, and the line reaches the press point.
TEST(ArrowRegion, HeadSitsAtTheReleaseEndAndNeverPointsBack)
{
    const struct {
        const char* name;
        POINT press, release;
    } cases[] = {{"long", {100, 200}, {400, 200}}, {"shorter than the head", {100, 200}, {120, 200}}};
    for (const auto& c : cases) {
        // The temporary shape is destroyed at the end of this statement; the region outlives it
        // because it belongs to the caller.
        CRgn arrow = CRgn::FromHandle(Draw(ToolArrow, kBlue, 10, {c.press, c.release})->CreateRegion());
        // Draw does not call SetDpi, so the shape keeps its default of 96 and the same value must
        // be passed here.
        const int head = ArrowShape::HeadLength(10, 96);
        // Counts the arrow's pixels in column x, over 100 rows above the shaft at y = 200 and 100
        // from it downwards.
        auto across = [&](int x) {
            int count = 0;
            for (int y = 100; y < 300; ++y)
                count += arrow.PtInRegion(x, y) ? 1 : 0;
            return count;
        };
        // With a head of 48 the long arrow's base is at 352. The short one's is at 72, behind its
        // press point at 100.
        const int baseX = c.release.x - head;
        // 2 * 48 * 0.5095 is about 48.9; the tolerance of 3 allows for pixel rounding and for
        // measuring one column in from the base.
        EXPECT_NEAR(2 * head * 0.5095, across(baseX + 1), 3) << c.name;
        EXPECT_GT(across(baseX + 1), across(c.release.x - 4)) << c.name << ": narrows to the tip";
        EXPECT_TRUE(arrow.PtInRegion(c.release.x - 1, c.release.y)) << c.name;
        // A pen of width 10 reaches at most 5 pixels past the release point, so the sixth must be
        // empty.
        EXPECT_FALSE(arrow.PtInRegion(c.release.x + 6, c.release.y)) << c.name;
        // Only an arrow longer than its head shows a bare shaft. Its column 120 must be as wide as
        // the pen, and column 92 lies beyond the round cap, which ends at 95.
        if (c.release.x - c.press.x > head) {
            EXPECT_EQ(10, across(c.press.x + 20)) << c.name << ": the line, pen-wide";
            EXPECT_EQ(0, across(c.press.x - 8)) << c.name;
        } else {
            EXPECT_EQ(0, across(baseX - 3)) << c.name << ": nothing behind the head";
        }
    }
}

// Without a drag there is no direction for a head to point in, so the expected result is the same
// disc a zero-length line gives.
TEST(ArrowRegion, NoDragIsOneDisc)
{
    CRgn dot = CRgn::FromHandle(Draw(ToolArrow, kBlue, 10, {{50, 50}})->CreateRegion());
    EXPECT_TRUE(SamePixels(Ellipse(45, 45, 56, 56), dot));
}

// Shift held: the release point moves to the nearest allowed end.
TEST(ConstrainedShapes, KeepTo45DegreesOrToSquares)
{
    // Each drag starts at (100, 100). Lines go to the nearest point on the closest 45 degree
    // direction: (190, 210) is 90 across and 110 down, so it lands 100 along both, at (200, 200).
    // Boxes take the longer side and keep each direction: (40, 130) is 60 left and 30 down, giving
    // (40, 160).
    const struct {
        ToolKind tool;
        POINT pointer;
        POINT end;
    } cases[] = {
        {ToolLine, {300, 108}, {300, 100}},      {ToolArrow, {300, 92}, {300, 100}},
        {ToolLine, {96, 250}, {100, 250}},       {ToolLine, {190, 210}, {200, 200}},
        {ToolRectangle, {160, 120}, {160, 160}}, {ToolFilledEllipse, {40, 130}, {40, 160}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Shape> constrained = MakeShapeForTool(c.tool);
        constrained->SetColorAndWidth(kBlue, 2);
        constrained->Begin(100, 100);
        constrained->SetConstrained(true);
        constrained->DragTo(c.pointer.x, c.pointer.y);
        CRgn region = CRgn::FromHandle(constrained->CreateRegion());
        // The expected region is an unconstrained stroke drawn straight to the allowed end, so the
        // two shapes differ only in how they got there.
        CRgn expected = CRgn::FromHandle(Draw(c.tool, kBlue, 2, {{100, 100}, c.end})->CreateRegion());
        EXPECT_TRUE(SamePixels(expected, region)) << c.tool << " to " << c.pointer.x << "," << c.pointer.y;
        // No further DragTo follows, so the shape must have kept the real pointer position to
        // return to it as soon as the constraint is lifted.
        constrained->SetConstrained(false);
        region = CRgn::FromHandle(constrained->CreateRegion());
        expected = CRgn::FromHandle(Draw(c.tool, kBlue, 2, {{100, 100}, c.pointer})->CreateRegion());
        EXPECT_TRUE(SamePixels(expected, region)) << c.tool << ": Shift let go";
    }
}

// Draw hands over the blue pen first and the key colour second, so this shows that the blue does
// not survive in the eraser.
TEST(ShapeColor, EraserTakesTheKeyColourWhateverThePen)
{
    std::unique_ptr<Shape> eraser = Draw(ToolEraser, kBlue, 2, {{0, 0}});
    EXPECT_EQ(kKey, eraser->GetColor());
}

// The key colour is an ordinary pen colour to these tools. The blue check makes sure that they
// report the pen and not simply the key.
TEST(ShapeColor, AnyToolWithTheKeyColourAsPenReportsTheKeyColour)
{
    for (ToolKind tool :
         {ToolHighlighter, ToolLine, ToolRectangle, ToolFilledRectangle, ToolEllipse, ToolFilledEllipse}) {
        EXPECT_EQ(kKey, Draw(tool, kKey, 10, {{10, 10}, {40, 30}})->GetColor()) << tool;
        EXPECT_EQ(kBlue, Draw(tool, kBlue, 10, {{10, 10}, {40, 30}})->GetColor()) << tool;
    }
}

// Besides the two named tools, this tries the numbers just outside the range, one past
// kLastDrawingTool and -1, which must give nullptr too.
TEST(ShapeTool, ReleaseAndUnknownNumbersMakeNoShape)
{
    EXPECT_EQ(nullptr, MakeShapeForTool(ToolRelease));
    EXPECT_EQ(nullptr, MakeShapeForTool(ToolText));
    EXPECT_EQ(nullptr, MakeShapeForTool(static_cast<ToolKind>(kLastDrawingTool + 1)));
    EXPECT_EQ(nullptr, MakeShapeForTool(static_cast<ToolKind>(-1)));
}

// Paints a filled ellipse onto a bitmap of key colour and checks all 120 x 80 pixels, so paint
// outside the region is caught as well as gaps inside it.
TEST(ShapePaint, FillsItsRegionInItsColourAndReturnsIt)
{
    CClientDC screen(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    // The bitmap is made to match the screen and not `memory`, because a new memory DC holds a
    // monochrome bitmap and a match for that could not store colours.
    bitmap.CreateCompatibleBitmap(&screen, 120, 80);
    HGDIOBJ previous = memory.SelectObject(&bitmap);
    memory.FillSolidRect(RECT{0, 0, 120, 80}, kKey);

    std::unique_ptr<Shape> shape = Draw(ToolFilledEllipse, RGB(0, 200, 0), 10, {{10, 10}, {90, 60}});
    CRgn painted = CRgn::FromHandle(shape->Paint(memory));
    CRgn region = CRgn::FromHandle(shape->CreateRegion());
    EXPECT_TRUE(SamePixels(region, painted));
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            COLORREF want = region.PtInRegion(x, y) ? RGB(0, 200, 0) : kKey;
            // ASSERT stops at the first wrong pixel; an EXPECT could report up to 9600 failures.
            ASSERT_EQ(want, memory.GetPixel(x, y)) << x << ", " << y;
        }
    }
    // The bitmap is destroyed before the DC, in reverse order of declaration, and GDI does not
    // delete a bitmap that is still selected, so the previous one goes back first.
    memory.SelectObject(previous);
}

}  // namespace
