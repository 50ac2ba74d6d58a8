// Hit tests, preview colours and the painted pickers, drawn into a real
// memory bitmap and read back pixel by pixel.
#include "toolbar/pickers.h"

#include "framework/displayscale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Where the toolbar has them at 96 DPI.
const PickerLayout kAt96 = PickerLayoutAt(96);
// The bitmap in PaintedPickers has to hold the pickers at the largest of these: at 192 DPI the
// 96-DPI extent of 405 x 55 doubles to 810 x 110, within 900 x 150.
constexpr UINT kScales[] = {96, 120, 144, 168, 192};

constexpr COLORREF kUntouched = 0x00123456;

// Turns a hit into text so that a failed comparison reads as "width 6" against "nothing". Just the
// field that belongs to the kind takes part, so a stray colour in a width hit would not be
// noticed.
std::string Describe(const PickerHit& hit)
{
    switch (hit.kind) {
    case PickerHit::Kind::Color: return "colour " + std::to_string(hit.color);
    case PickerHit::Kind::Width: return "width " + std::to_string(hit.width);
    default: return "nothing";
    }
}

PickerHit Color(COLORREF color) { return {PickerHit::Kind::Color, color, 0}; }
PickerHit Width(int width) { return {PickerHit::Kind::Width, 0, width}; }
// Relies on the default kind being neither Color nor Width, so that Describe falls through to
// "nothing".
PickerHit Nothing() { return {}; }

struct HitCase {
    const char* name;
    POINT pt;
    PickerHit expected;
};

TEST(PickerHitTest, PressesPickWhatIsUnderThem)
{
    // Cells are 13 pixels wide at a pitch of 14, and the gap pixel counts for the cell to its left
    // or above: x = 89 still picks the first cell, 90 the second. The grid's outer edge has no
    // such gap, so 271 and 55 pick nothing. The width samples differ: the last one keeps its gap,
    // and 405 still picks 20.
    const HitCase cases[] = {
        {"first cell", {76, 28}, Color(0x00000000)},
        {"gap right of first cell", {89, 28}, Color(0x00000000)},
        {"second cell", {90, 28}, Color(0x00808080)},
        {"gap below second cell", {90, 41}, Color(0x00808080)},
        {"second row, first cell", {76, 42}, Color(0x00FFFFFF)},
        {"second row, second cell", {90, 42}, Color(0x00C0C0C0)},
        {"last cell, last pixel", {270, 54}, Color(0x004080FF)},
        {"key swatch top left", {60, 28}, Color(0x00CCBBAA)},
        {"key swatch bottom right", {73, 54}, Color(0x00CCBBAA)},
        {"first width sample", {276, 28}, Width(2)},
        {"gap right of first sample", {301, 28}, Width(2)},
        {"second width sample", {302, 28}, Width(6)},
        {"middle sample", {340, 40}, Width(10)},
        {"fourth sample", {354, 54}, Width(16)},
        {"fifth sample", {380, 40}, Width(20)},
        {"last pixel of fifth sample's pitch", {405, 40}, Width(20)},
        {"right of the last sample", {406, 40}, Nothing()},
        {"far right of the width area", {424, 54}, Nothing()},
        {"preview", {30, 40}, Nothing()},
        {"between preview and swatch", {57, 40}, Nothing()},
        {"between swatch and grid", {75, 40}, Nothing()},
        {"right edge of the grid", {271, 40}, Nothing()},
        {"below the grid", {100, 55}, Nothing()},
        {"above the grid", {100, 27}, Nothing()},
    };
    for (const HitCase& c : cases) {
        const PickerHit hit = HitTestPickers(kAt96, c.pt);
        EXPECT_EQ(Describe(c.expected), Describe(hit)) << c.name;
    }
}

TEST(PickerHitTest, EveryCellPicksItsPaletteEntry)
{
    for (int index = 0; index < 28; ++index) {
        // Adding 6 aims at the middle of a 13-pixel cell. Index 17 is column 3 of the second row,
        // so the point is 76 + 42 + 6 = 124, 28 + 14 + 6 = 48.
        const POINT pt = {76 + 14 * (index % 14) + 6, 28 + 14 * (index / 14) + 6};
        EXPECT_EQ(Describe(Color(g_crPalette[index])), Describe(HitTestPickers(kAt96, pt)))
            << "cell " << index;
    }
}

struct PreviewCase {
    const char* name;
    COLORREF pen;
    COLORREF background;
};

TEST(PreviewColors, BrightColoursGetTheDarkBackground)
{
    const COLORREF dark = 0x00666666, light = 0x00EEEEEE;
    // The background turns dark when the mean of red, green and blue exceeds 160. The cases close
    // in on that limit: 161 is dark, 160 is light, and (255 + 225 + 0) / 3 = 160 shows that the
    // mean decides, not the brightest part.
    const PreviewCase cases[] = {
        {"yellow, average 170", RGB(0xFF, 0xFF, 0x00), dark},
        {"white", RGB(0xFF, 0xFF, 0xFF), dark},
        {"silver", RGB(0xC0, 0xC0, 0xC0), dark},
        {"aqua", RGB(0x00, 0xFF, 0xFF), dark},
        {"fuchsia", RGB(0xFF, 0x00, 0xFF), dark},
        {"#80FFFF", RGB(0x80, 0xFF, 0xFF), dark},
        {"#FFFF80", RGB(0xFF, 0xFF, 0x80), dark},
        {"#8080FF", RGB(0x80, 0x80, 0xFF), dark},
        {"average 161", RGB(161, 161, 161), dark},
        {"average exactly 160", RGB(160, 160, 160), light},
        {"average 160 from unequal parts", RGB(255, 225, 0), light},
        {"red, average 85", RGB(0xFF, 0x00, 0x00), light},
        {"blue", RGB(0x00, 0x00, 0xFF), light},
        {"black", RGB(0x00, 0x00, 0x00), light},
        {"#FF8040, average 149", RGB(0xFF, 0x80, 0x40), light},
    };
    for (const PreviewCase& c : cases) {
        const PreviewColors colors = PreviewColorsFor(c.pen);
        EXPECT_EQ(c.background, colors.background) << c.name;
        EXPECT_EQ(c.pen, colors.line) << c.name;
        EXPECT_FALSE(colors.hatched) << c.name;
    }
}

TEST(PreviewColors, KeyColourShowsAHatchedWhiteLineOnVioletBlue)
{
    // The key colour has to be recognised before the brightness rule applies: its parts average
    // (204 + 187 + 170) / 3 = 187, which would otherwise give the dark grey background and an
    // unhatched line.
    const PreviewColors colors = PreviewColorsFor(0x00CCBBAA);
    EXPECT_EQ(0x00FF6666u, colors.background);
    EXPECT_EQ(0x00FFFFFFu, colors.line);
    EXPECT_TRUE(colors.hatched);
}

// The pickers painted into a 32-bit memory bitmap that starts out in a
// colour the pickers never use, so untouched pixels show.
class PaintedPickers {
public:
    // Paints once, on construction; the tests then read pixels from the finished picture. The pen
    // and width are the current choice, which shows in the preview and in the highlighted width
    // sample.
    PaintedPickers(COLORREF pen, int width, UINT dpi = 96)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        // A negative height makes the bitmap top-down, with its first row in memory at the top of
        // the picture.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_dc.CreateCompatibleDC(nullptr);
        // A new memory DC holds a one-pixel monochrome bitmap, so ours has to be selected before
        // anything is painted. The previous one is kept because the destructor needs it.
        m_hPrevious = m_dc.SelectObject(m_hBitmap);
        const RECT all = {0, 0, kWidth, kHeight};
        HBRUSH untouched = ::CreateSolidBrush(kUntouched);
        ::FillRect(m_dc, &all, untouched);
        ::DeleteObject(untouched);
        PaintPickers(m_dc, PickerLayoutAt(dpi), pen, width);
    }
    ~PaintedPickers()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first.
        m_dc.SelectObject(m_hPrevious);
        ::DeleteObject(m_hBitmap);
    }
    // A copy would delete the same bitmap a second time.
    PaintedPickers(const PaintedPickers&) = delete;
    PaintedPickers& operator=(const PaintedPickers&) = delete;

    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }

    // How many pixels of the row y, from x0 to x1 (excluded), have the colour.
    int CountInRow(int y, int x0, int x1, COLORREF color) const
    {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            count += At(x, y) == color;
        return count;
    }

    // The colours found in a rectangle.
    std::vector<COLORREF> ColorsIn(const RECT& rc) const
    {
        // Each colour is listed once, in the order met from the top row down, so the size of the
        // result is the number of distinct colours. An empty rectangle gives an empty list.
        std::vector<COLORREF> colors;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const COLORREF c = At(x, y);
                bool known = false;
                for (COLORREF k : colors)
                    known = known || k == c;
                if (!known)
                    colors.push_back(c);
            }
        return colors;
    }

private:
    static constexpr int kWidth = 900, kHeight = 150;
    HBITMAP m_hBitmap;
    CDC m_dc;
    HGDIOBJ m_hPrevious;
};

TEST(PaintedPickersTest, CellsAreFilledOutlinedAndSeparated)
{
    const PaintedPickers painted(0x00FF0000, 10);
    for (int index = 0; index < 28; ++index) {
        // The outline runs from x to x + 12 and the gap is at x + 13. For cell 0 that means
        // outline at 76 and 88, fill at 82 and bare bitmap at 89.
        const int x = 76 + 14 * (index % 14), y = 28 + 14 * (index / 14);
        EXPECT_EQ(g_crPalette[index], painted.At(x + 6, y + 6)) << "inside cell " << index;
        EXPECT_EQ(0u, painted.At(x, y)) << "outline, cell " << index;
        EXPECT_EQ(0u, painted.At(x + 12, y + 12)) << "outline, cell " << index;
        EXPECT_EQ(kUntouched, painted.At(x + 13, y + 6)) << "gap right of cell " << index;
        EXPECT_EQ(kUntouched, painted.At(x + 6, y + 13)) << "gap below cell " << index;
    }
}

TEST(PaintedPickersTest, KeySwatchIsAGreyCrossHatchOnWhiteInABlackOutline)
{
    const PaintedPickers painted(0x00FF0000, 10);
    for (POINT corner : {POINT{60, 28}, POINT{73, 28}, POINT{60, 54}, POINT{73, 54}})
        EXPECT_EQ(0u, painted.At(corner.x, corner.y)) << corner.x << "," << corner.y;
    // The rectangle leaves out the one-pixel outline: columns 61 to 72, rows 29 to 53. Two
    // distinct colours, each either white or grey, prove that both are present.
    const std::vector<COLORREF> inside = painted.ColorsIn({61, 29, 73, 54});
    EXPECT_EQ(2u, inside.size());
    for (COLORREF c : inside)
        EXPECT_TRUE(c == 0x00FFFFFF || c == 0x00A0A0A0) << std::hex << c;
}

TEST(PaintedPickersTest, OnlyTheCurrentWidthHasAWhiteSampleAndDotsGrowWithTheWidth)
{
    const PaintedPickers painted(0x00FF0000, 16);
    // One more than the pen widths 2, 6, 10, 16 and 20: an odd diameter gives the dot a centre
    // pixel. The largest, 21, still leaves two pixels on either side within a 25-pixel sample.
    const int diameters[5] = {3, 7, 11, 17, 21};
    for (int i = 0; i < 5; ++i) {
        const int x0 = 276 + 26 * i;
        EXPECT_EQ(0x00646464u, painted.At(x0, 28)) << "sample " << i;
        EXPECT_EQ(0x00646464u, painted.At(x0 + 24, 52)) << "sample " << i;
        // Width 16 is the fourth sample, index 3. The others show the system's button face, which
        // is asked for at run time because it depends on the user's colours.
        const COLORREF ground = i == 3 ? 0x00FFFFFF : ::GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(ground, painted.At(x0 + 1, 29)) << "sample " << i;
        // Row 40 is the middle of a sample spanning rows 28 to 52, where the dot is widest. The
        // outline is grey, so counting black finds the dot alone.
        EXPECT_EQ(diameters[i], painted.CountInRow(40, x0, x0 + 25, 0)) << "sample " << i;
        EXPECT_EQ(kUntouched, painted.At(x0 + 25, 40)) << "gap after sample " << i;
    }
}

struct PaintedPreviewCase {
    const char* name;
    COLORREF pen;
    int width;
    COLORREF background;
};

TEST(PaintedPickersTest, PreviewShowsTheLineOnItsBackgroundInsideAGreyOutline)
{
    const PaintedPreviewCase cases[] = {
        {"blue, 10", 0x00FF0000, 10, 0x00EEEEEE},
        {"yellow, 20", 0x0000FFFF, 20, 0x00666666},
        {"red, 2", 0x000000FF, 2, 0x00EEEEEE},
    };
    for (const PaintedPreviewCase& c : cases) {
        const PaintedPickers painted(c.pen, c.width);
        EXPECT_EQ(0x00646464u, painted.At(6, 28)) << c.name;
        EXPECT_EQ(0x00646464u, painted.At(54, 54)) << c.name;
        // The inner corners stay clear of the line even at width 20, so they show plain
        // background.
        EXPECT_EQ(c.background, painted.At(7, 29)) << c.name;
        EXPECT_EQ(c.background, painted.At(53, 53)) << c.name;
        // The line rises through the middle of the preview.
        EXPECT_EQ(c.pen, painted.At(30, 41)) << c.name;
        const int h = c.width / 2;
        // Its thickness across a vertical cut, rounded ends aside.
        const int across = [&] {
            int n = 0;
            for (int y = 29; y < 54; ++y)
                n += painted.At(30, y) == c.pen;
            return n;
        }();
        // A slanted line is thicker along a vertical cut than across itself, by a factor of up to
        // about 1.41. Width 10 may therefore measure from 10 to 17 pixels.
        EXPECT_GE(across, c.width) << c.name;
        EXPECT_LE(across, c.width * 3 / 2 + 2) << c.name << " (h " << h << ")";
    }
}

TEST(PaintedPickersTest, KeyColourPreviewIsAHatchedWhiteLineOnVioletBlue)
{
    const PaintedPickers painted(0x00CCBBAA, 10);
    EXPECT_EQ(0x00FF6666u, painted.At(7, 29));
    EXPECT_EQ(0x00646464u, painted.At(6, 28));
    int white = 0, grey = 0, other = 0;
    // Eleven rows around the centre row 41. The background colour is tolerated because the cut may
    // run past the line's edge or meet it there; a fourth colour would mean the hatch was drawn
    // wrongly.
    for (int y = 36; y < 47; ++y) {
        const COLORREF c = painted.At(30, y);
        white += c == 0x00FFFFFF;
        grey += c == 0x00A0A0A0;
        other += c != 0x00FFFFFF && c != 0x00A0A0A0 && c != 0x00FF6666;
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(grey, 0);
    EXPECT_EQ(0, other);
}

// At every scale a press picks what is painted under it: each pixel of a
// colour cell picks that cell's colour, each pixel of a width sample picks
// that width, and the pickers keep their 96-DPI proportions.
TEST(ScaledPickersTest, HitTestsFollowThePaintedCells)
{
    for (UINT dpi : kScales) {
        const PaintedPickers painted(0x00FF0000, 10, dpi);
        const PickerLayout layout = PickerLayoutAt(dpi);
        int checked = 0;
        for (int index = 1; index < 28; ++index) {  // 0 is black, like the outlines
            const RECT& cell = layout.rcCells[index];
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right; ++x) {
                    // Outline pixels are skipped by their painted colour rather than by position,
                    // so the hit test is checked against what is really on the bitmap.
                    if (painted.At(x, y) != g_crPalette[index])
                        continue;
                    ++checked;
                    // ASSERT leaves the test at the first wrong pixel; a shifted layout would
                    // otherwise report thousands.
                    ASSERT_EQ(Describe(Color(g_crPalette[index])), Describe(HitTestPickers(layout, {x, y})))
                        << dpi << " DPI, cell " << index << " at " << x << "," << y;
                }
        }
        // Every cell shows its colour over a square as large as at 96 DPI
        // (11 x 11 inside the outline), scaled.
        const int inside = ScaleToDpi(13, dpi) - 2 * layout.nLineWidth;
        // Without this count the loop above would pass even if no cell had been painted. At 96 DPI
        // it is 27 * 11 * 11 = 3267. It also demands that all cells stay equally large at scales
        // where the pitch is fractional, such as 14 * 1.25 = 17.5.
        EXPECT_EQ(27 * inside * inside, checked) << dpi << " DPI";
        for (int i = 0; i < 5; ++i) {
            const RECT& sample = layout.rcSamples[i];
            for (int y = sample.top; y < sample.bottom; ++y)
                for (int x = sample.left; x < sample.right; ++x)
                    ASSERT_EQ(Describe(Width(g_nPenWidths[i])), Describe(HitTestPickers(layout, {x, y})))
                        << dpi << " DPI, sample " << i << " at " << x << "," << y;
        }
        const RECT& swatch = layout.rcKeySwatch;
        EXPECT_EQ(Describe(Color(0x00CCBBAA)),
                  Describe(HitTestPickers(
                      layout, {(swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2})))
            << dpi << " DPI";
        const RECT& preview = layout.rcPreview;
        EXPECT_EQ(Describe(Nothing()), Describe(HitTestPickers(layout, {(preview.left + preview.right) / 2,
                                                                        (preview.top + preview.bottom) / 2})))
            << dpi << " DPI";
    }
}

TEST(ScaledPickersTest, DotsAndThePreviewLineAreAsWideAsThePenDrawsAtTheScale)
{
    for (UINT dpi : kScales) {
        const PaintedPickers painted(0x00FF0000, 10, dpi);
        const PickerLayout layout = PickerLayoutAt(dpi);
        for (int i = 0; i < 5; ++i) {
            const RECT& sample = layout.rcSamples[i];
            // The bottom edge is exclusive, hence the - 1: at 96 DPI (28 + 53 - 1) / 2 gives row
            // 40.
            const int cy = (sample.top + sample.bottom - 1) / 2;
            // Halving and doubling in integers, then adding one, gives an odd diameter: 10 becomes
            // 11 and 15 stays 15.
            const int diameter = ScaleToDpi(g_nPenWidths[i], dpi) / 2 * 2 + 1;
            EXPECT_EQ(diameter, painted.CountInRow(cy, sample.left, sample.right, 0))
                << dpi << " DPI, sample " << i;
        }
        // The rising line of width 10 crosses a vertical cut through the
        // preview's centre; a cut is wider than the line by up to sqrt(2).
        const RECT& preview = layout.rcPreview;
        const int x = (preview.left + preview.right) / 2;
        int across = 0;
        // The scan includes the outline rows, which are grey and so add nothing to the count of
        // blue.
        for (int y = preview.top; y < preview.bottom; ++y)
            across += painted.At(x, y) == 0x00FF0000;
        const int width = ScaleToDpi(10, dpi);
        EXPECT_GE(across, width) << dpi << " DPI";
        EXPECT_LE(across, width * 3 / 2 + 2) << dpi << " DPI";
    }
}

}  // namespace
