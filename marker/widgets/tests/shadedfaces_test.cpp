// The generated button faces: palette ramp and tint, the light ramp, the
// scratches, and the hover face.
#include "widgets/shadedfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The order is shadow, face, highlight. All three are greys, so palette entries mixed from them
// stay grey and one channel can stand for all three.
const FaceColours kClassicColours{RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255)};

// Plays the given numbers, then zeros.
RandomSource Script(std::vector<int> numbers)
{
    // The position sits behind a shared pointer so that copies of the source continue one
    // sequence, and so that the lambda, whose own captures are const, can still advance it.
    auto next = std::make_shared<size_t>(0);
    return [numbers, next] { return *next < numbers.size() ? numbers[(*next)++] : 0; };
}

// The same number on every draw turns the noise into a fixed amount, so exact pixel values can be
// expected.
RandomSource Constant(int value)
{
    return [value] { return value; };
}

// Uses EXPECT because the ASSERT macros return without a value and compile only in void functions.
// A tinted entry fails the test here even if its red happens to match.
BYTE Grey(const PaletteImage& image, int index)
{
    const RGBQUAD entry = image.GetPaletteEntry(index);
    EXPECT_EQ(entry.rgbRed, entry.rgbGreen);
    EXPECT_EQ(entry.rgbRed, entry.rgbBlue);
    return entry.rgbRed;
}

// The expected grey of one palette entry at three stages: the bare ramp, after the tint, and after
// lightening for hover.
struct GreyCase {
    int index;
    BYTE ramp;
    BYTE normal;
    BYTE hover;
};

class ClassicColours : public ::testing::TestWithParam<GreyCase> {};

TEST_P(ClassicColours, RampTintAndHoverGivePaletteGreys)
{
    const GreyCase c = GetParam();
    PaletteImage ramp;
    ASSERT_NE(nullptr, ramp.Create(30, 20, 8));
    SetRampPalette(ramp, kClassicColours);
    EXPECT_EQ(c.ramp, Grey(ramp, c.index));

    // The toolbar's call: tint 60 % toward the face colour, hover 30 %.
    PaletteImage normal;
    PaletteImage hover;
    // Entry 0 traced: the ramp gives the shadow, 128; the tint gives (192 × 60 + 128 × 40) / 100 =
    // 166; hover moves that toward white, (255 × 30 + 166 × 70) / 100 = 192. Each division drops
    // its remainder.
    BuildShadedFaces(normal, hover, 30, 20, ShadeScratched, 0, 30, 60, kClassicColours.face, kClassicColours,
                     Constant(0));
    EXPECT_EQ(c.normal, Grey(normal, c.index));
    EXPECT_EQ(c.hover, Grey(hover, c.index));
}

// Besides the ends, 127 and 128 cover the seam between the halves of the ramp: (127 × 192 + 128) /
// 128 = 191 and (127 × 192 + 255) / 128 = 192.
INSTANTIATE_TEST_SUITE_P(Entries, ClassicColours,
                         ::testing::Values(GreyCase{0, 128, 166, 192}, GreyCase{128, 192, 192, 210},
                                           GreyCase{255, 255, 217, 228}, GreyCase{64, 160, 179, 201},
                                           GreyCase{127, 191, 191, 210}));

TEST(ShadedFaces, RampRunsChannelByChannelFromShadowThroughFaceToHighlight)
{
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(2, 2, 8));
    // The channels take different courses, so swapped or shared channels show up: red rises
    // throughout, blue falls throughout, and green rises from 100 to 128 before falling to 0.
    SetRampPalette(image, FaceColours{RGB(0, 100, 200), RGB(128, 128, 128), RGB(255, 0, 56)});
    const RGBQUAD first = image.GetPaletteEntry(0);
    const RGBQUAD middle = image.GetPaletteEntry(128);
    const RGBQUAD last = image.GetPaletteEntry(255);
    EXPECT_EQ(200, first.rgbBlue);
    EXPECT_EQ(100, first.rgbGreen);
    EXPECT_EQ(0, first.rgbRed);
    // Entry 128 is written last by the upper half: (127 × face + highlight) / 128.
    EXPECT_EQ(128, middle.rgbRed);
    // Green is 127 × 128 / 128 = 127, one below the face colour, while red is 16511 / 128 =
    // 128.99, cut to 128. Rounding instead of truncating would break the red value.
    EXPECT_EQ(127, middle.rgbGreen);
    EXPECT_EQ(127, middle.rgbBlue);
    EXPECT_EQ(255, last.rgbRed);
    EXPECT_EQ(0, last.rgbGreen);
    EXPECT_EQ(56, last.rgbBlue);
    // Entry 64, half way from shadow to face: (64 × face + 64 × shadow) / 128.
    EXPECT_EQ(64, image.GetPaletteEntry(64).rgbRed);
    EXPECT_EQ(114, image.GetPaletteEntry(64).rgbGreen);
    EXPECT_EQ(164, image.GetPaletteEntry(64).rgbBlue);
}

struct RampCase {
    int x;
    int y;
    BYTE value;
};

class LightRamp : public ::testing::TestWithParam<RampCase> {};

TEST_P(LightRamp, ThirtyByTwentyWithoutScratchesOrNoise)
{
    const RampCase c = GetParam();
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(30, 20, 8));
    // The ramp is added to what the image already holds, so on a zeroed image each pixel is the
    // ramp's own value.
    image.Fill(0);
    AddLightRamp(image, 0, Constant(0));
    EXPECT_EQ(c.value, image.GetPixel(c.x, c.y));
}

// The value is a horizontal part plus a vertical part, and the corners separate them: column 0
// gives 107 and column 29 gives 3, row 0 gives 101 and row 19 gives 0. Top-left is therefore 107 +
// 101 = 208.
INSTANTIATE_TEST_SUITE_P(Pixels, LightRamp,
                         ::testing::Values(RampCase{0, 0, 208},     // top-left, brightest
                                           RampCase{29, 19, 3},     // bottom-right, darkest
                                           RampCase{15, 10, 101},   // centre
                                           RampCase{29, 0, 104},    // top-right: 3 + 101
                                           RampCase{0, 19, 107}));  // bottom-left: 107 + 0

TEST(ShadedFaces, LightRampFallsTowardTheRightAndTowardTheBottom)
{
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(33, 20, 8));
    image.Fill(0);
    AddLightRamp(image, 0, Constant(0));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 33; ++x) {
            if (x > 0) {
                // Neighbours may be equal, since whole-number steps can repeat a value. A sum that
                // wrapped past 255 would also show here, as a rise.
                EXPECT_LE(image.GetPixel(x, y), image.GetPixel(x - 1, y)) << x << "," << y;
            }
            if (y > 0) {
                EXPECT_LE(image.GetPixel(x, y), image.GetPixel(x, y - 1)) << x << "," << y;
            }
        }
    }
}

struct NoiseCase {
    BYTE granularity;
    int random;
    int added;  // to the noiseless ramp value
    int slope;  // d: the ramp's height
};

class LightRampNoise : public ::testing::TestWithParam<NoiseCase> {};

// Granularity acts twice: it is taken off the slope, 107 - 10 = 97, and it sets the divisor of the
// random number. With granularity 10 and random 32767 the pixel is 97 + 32767 / 1638 = 117.
TEST_P(LightRampNoise, NoiseAddsRandomOverTheDivisorAndGranularityLowersTheRamp)
{
    const NoiseCase c = GetParam();
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(30, 20, 8));
    image.Fill(0);
    AddLightRamp(image, c.granularity, Constant(c.random));
    // Bottom-left: the whole horizontal slope and no vertical part.
    EXPECT_EQ(static_cast<BYTE>(c.slope + c.added), image.GetPixel(0, 19));
}

// The pairs 32766 and 32767, and 1637 and 1638, sit on either side of the point where the division
// first gives 1. At granularity 0 only the largest random number adds anything.
INSTANTIATE_TEST_SUITE_P(Granularities, LightRampNoise,
                         ::testing::Values(NoiseCase{0, 32766, 0, 107},
                                           NoiseCase{0, 32767, 1, 107},   // the one exception
                                           NoiseCase{10, 32767, 20, 97},  // 32767 / 1638
                                           NoiseCase{10, 1637, 0, 97}, NoiseCase{10, 1638, 1, 97}));

struct ScratchCase {
    const char* name;
    // Each scratch takes four numbers in this order, so an extra or missing draw would shift the
    // meaning of the rest.
    std::vector<int> randoms;   // x0, y0, len, shade for the first scratch
    std::vector<POINT> pixels;  // what that scratch draws on a 30 x 20 face
};

class OneScratch : public ::testing::TestWithParam<ScratchCase> {};

// Random numbers for a 30 x 20 face: x0 = r / 1092, y0 = r / 1638,
// len = r / 1638, shade = r / 819.
TEST_P(OneScratch, DrawsTwoRisingDiagonalsInsideTheFace)
{
    const ScratchCase& c = GetParam();
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(30, 20, 8));
    image.Fill(255);
    // Once the script runs out, the zeros give scratches of length 0, which draw nothing and leave
    // the first one alone on the face.
    DrawScratches(image, Script(c.randoms));  // then 199 empty scratches
    // A grid of flags rather than a count, because the two diagonals may share a pixel: with x0 15
    // on a width of 30 both start at (15, 1).
    std::vector<std::vector<bool>> expected(20, std::vector<bool>(30, false));
    for (POINT p : c.pixels)
        expected[p.y][p.x] = true;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(expected[y][x] ? 20 : 255, image.GetPixel(x, y)) << x << "," << y;
}

// The numbers are multiples of the divisors, so each division returns the intended value exactly:
// 20 × 819 / 819 is the shade 20 that the test expects. The case names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneScratch,
    ::testing::Values(
        // x0 10, y0 5, len 6: three pixels down-left of (10,5) and three
        // up-right of the mirrored point (20,5).
        ScratchCase{"Middle",
                    {10 * 1092, 5 * 1638, 6 * 1638, 20 * 819},
                    {{10, 5}, {9, 6}, {8, 7}, {20, 5}, {21, 4}, {22, 3}}},
        // x0 1: the first diagonal stops before column 0; the mirrored one
        // runs out of the face on the right.
        ScratchCase{"NearTheLeftEdge", {1 * 1092, 10 * 1638, 8 * 1638, 20 * 819}, {{1, 10}, {29, 10}}},
        // y0 1: the second diagonal stops before row 0.
        ScratchCase{"NearTheTopEdge",
                    {15 * 1092, 1 * 1638, 8 * 1638, 20 * 819},
                    {{15, 1}, {14, 2}, {13, 3}, {12, 4}}},
        // x0 30 (the largest random): only the first diagonal, from (29, 6).
        ScratchCase{"AtTheRightEdge", {32767, 5 * 1638, 6 * 1638, 20 * 819}, {{29, 6}, {28, 7}}}),
    [](const ::testing::TestParamInfo<ScratchCase>& info) { return info.param.name; });

TEST(ShadedFaces, ScratchesNeverTouchColumnZeroAndStayDark)
{
    // A fixed seed repeats the same sequence on each run. The source refers to this one engine, so
    // the sequence runs on from face to face and the faces differ.
    std::mt19937 engine(12345);
    std::uniform_int_distribution<int> uniform(0, 32767);
    RandomSource random = [&] { return uniform(engine); };
    for (SIZE size : {SIZE{30, 20}, SIZE{33, 20}, SIZE{18, 16}}) {
        for (int face = 0; face < 200; ++face) {
            PaletteImage image;
            ASSERT_NE(nullptr, image.Create(size.cx, size.cy, 8));
            image.Fill(255);
            DrawScratches(image, random);
            for (int y = 0; y < size.cy; ++y) {
                EXPECT_EQ(255, image.GetPixel(0, y));
                // The background is 255 and the largest shade is 32767 / 819 = 40, so values from
                // 41 to 254 would mean a wrong shade or blending.
                for (int x = 0; x < size.cx; ++x)
                    EXPECT_TRUE(image.GetPixel(x, y) == 255 || image.GetPixel(x, y) <= 40);
            }
        }
    }
}

TEST(ShadedFaces, HoverFaceHasTheSamePixelsAndALighterPalette)
{
    PaletteImage normal;
    PaletteImage hover;
    BuildShadedFaces(normal, hover, 33, 20, ShadeScratched, 0, 30, 60, kClassicColours.face, kClassicColours,
                     PlatformRandom());
    ASSERT_EQ(33, hover.Width());
    ASSERT_EQ(20, hover.Height());
    // Compares whole rows, including any bytes between the width of 33 and the stride. The result
    // does not depend on the numbers drawn, as both faces come from one call.
    EXPECT_EQ(0, std::memcmp(normal.Bits(), hover.Bits(), normal.Stride() * 20));
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD n = normal.GetPaletteEntry(i);
        const RGBQUAD h = hover.GetPaletteEntry(i);
        // Red is enough, as the colours are grey. The result cannot be darker than the normal
        // entry, and at 255 it stays 255, hence the comparison with "or equal" below.
        EXPECT_EQ((255 * 30 + n.rgbRed * 70) / 100, h.rgbRed) << i;
        EXPECT_GE(h.rgbRed, n.rgbRed) << i;
    }
}

TEST(ShadedFaces, ScratchedFaceIsTheRampWithFaintScratchesAdded)
{
    PaletteImage scratched;
    PaletteImage hover;
    BuildShadedFaces(scratched, hover, 30, 20, ShadeScratched, 0, 30, 60, kClassicColours.face,
                     kClassicColours, PlatformRandom());
    PaletteImage plain;
    // Without the scratch flag and with random numbers of 0, this is the bare ramp to subtract. It
    // overwrites hover, which this test does not read.
    BuildShadedFaces(plain, hover, 30, 20, 0, 0, 30, 60, kClassicColours.face, kClassicColours, Constant(0));
    int scratchedPixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // Scratch shades 0..40 and the noise of at most 1 are added to
            // the ramp, which stays below 256 - 41 on a 30 x 20 face.
            const int extra = scratched.GetPixel(x, y) - plain.GetPixel(x, y);
            EXPECT_GE(extra, 0);
            EXPECT_LE(extra, 41);
            // Noise alone adds at most 1, so only a larger difference proves a scratch.
            scratchedPixels += extra > 1;
        }
    EXPECT_GT(scratchedPixels, 0);
}

struct SizeCase {
    int width;
    int height;
    bool faces;
};

class FaceSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FaceSizes, SizesThePatternCannotDivideByGiveNoFaces)
{
    const SizeCase c = GetParam();
    PaletteImage normal;
    PaletteImage hover;
    // Starting with a filled image shows that a refused size also clears the old face; returning
    // early without that would leave normal non-empty.
    ASSERT_NE(nullptr, normal.Create(5, 5, 8));  // an earlier face is dropped
    BuildShadedFaces(normal, hover, c.width, c.height, ShadeScratched, 0, 30, 60, kClassicColours.face,
                     kClassicColours, PlatformRandom());
    EXPECT_EQ(!c.faces, normal.IsEmpty());
    EXPECT_EQ(!c.faces, hover.IsEmpty());
    if (c.faces) {
        EXPECT_EQ(c.width, hover.Width());
        EXPECT_EQ(c.height, hover.Height());
    }
}

// 32768 is the first width for which 32767 / width is 0 and can't serve as a divisor. 2000 × 3
// shows that a very wide, low face still works.
INSTANTIATE_TEST_SUITE_P(Sizes, FaceSizes,
                         ::testing::Values(SizeCase{0, 20, false}, SizeCase{30, 0, false},
                                           SizeCase{-3, 20, false}, SizeCase{32768, 1, false},
                                           SizeCase{1, 1, true}, SizeCase{18, 16, true},
                                           SizeCase{2000, 3, true}));

}  // namespace
