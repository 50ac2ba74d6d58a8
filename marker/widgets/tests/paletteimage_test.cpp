// PaletteImage: memory layout, pixel and palette editing, and drawing onto
// real device contexts.
#include "widgets/paletteimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks PaletteImage on three levels: the raw memory block that Create returns, the pixel and
// palette calls that edit it, and the colours that Draw puts on a device context. The block is a
// 40-byte header, then the palette, then the rows from the bottom up, and the tests reach into it
// through Create's result and Bits(). Parameterised fixtures carry the worked sizes, positions and
// percentages. DrawTarget supplies a white memory bitmap, on which both the drawn pixels and the
// untouched ones can be read back.
struct LayoutCase {
    int width;
    int height;
    WORD bitCount;
    DWORD stride;
    WORD paletteCount;
};

class PaletteImageLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PaletteImageLayout, RowsArePaddedToFourBytesAndThePaletteFollowsTheDepth)
{
    const LayoutCase c = GetParam();
    PaletteImage image;
    // The returned pointer is the start of the block, where the header lies, not the first pixel.
    BYTE* block = image.Create(c.width, c.height, c.bitCount);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(c.stride, image.Stride());
    EXPECT_EQ(c.paletteCount, image.PaletteCount());

    BITMAPINFOHEADER header;
    std::memcpy(&header, block, sizeof(header));
    EXPECT_EQ(40u, header.biSize);
    EXPECT_EQ(c.width, header.biWidth);
    EXPECT_EQ(c.height, header.biHeight);  // positive: rows stored bottom-up
    EXPECT_EQ(1, header.biPlanes);
    EXPECT_EQ(c.bitCount, header.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);
    // The padded size: 30 x 20 at 8 bits has 32 bytes a row, so 640 bytes and not 600.
    EXPECT_EQ(c.stride * c.height, header.biSizeImage);
    // Zero means the full palette for the depth, such as 256 entries at 8 bits.
    EXPECT_EQ(0u, header.biClrUsed);
    // The pixels follow the header and the palette.
    EXPECT_EQ(block + 40 + 4 * c.paletteCount, image.Bits());
}

// Strides are rounded up to whole groups of four bytes: 33 pixels at 8 bits need 33 bytes and take
// 36; 30 pixels at 24 bits need 90 and take 92; 30 pixels at 4 bits need 15 and take 16. At 24
// bits there is no palette, so the pixels follow the header directly.
INSTANTIATE_TEST_SUITE_P(Sizes, PaletteImageLayout,
                         ::testing::Values(LayoutCase{30, 20, 8, 32, 256},  // tool button face
                                           LayoutCase{33, 20, 8, 36, 256},  // Clear face
                                           LayoutCase{18, 16, 8, 20, 256},  // close face
                                           LayoutCase{1, 1, 8, 4, 256}, LayoutCase{32, 2, 8, 32, 256},
                                           LayoutCase{30, 20, 1, 4, 2}, LayoutCase{30, 20, 4, 16, 16},
                                           LayoutCase{30, 20, 24, 92, 0}));

TEST(PaletteImage, SizesThatCannotBeStoredBottomUpGiveAnEmptyImage)
{
    // A negative height would mean rows stored from the top in a Windows bitmap, which this class
    // refuses. The last size overflows: the width rounded up to four bytes is 0x80000000, and
    // twice that is 0 in 32 bits.
    for (SIZE size : {SIZE{0, 5}, SIZE{5, 0}, SIZE{-4, 5}, SIZE{5, -4}, SIZE{0x7FFFFFFF, 2}}) {
        PaletteImage image;
        // Starts from a valid image, so the checks below also show that a failed Create drops the
        // old one.
        ASSERT_NE(nullptr, image.Create(4, 4, 8));
        EXPECT_EQ(nullptr, image.Create(size.cx, size.cy, 8)) << size.cx << " x " << size.cy;
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(nullptr, image.Bits());
    }
}

struct PixelCase {
    int x;
    int y;
    // In the 20-row image this is 19 - y: y = 10 is stored in row 9.
    int storedRow;  // -1: outside, nothing changes
};

class PaletteImagePixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PaletteImagePixels, YCountsFromTheTopAndRowsAreStoredFromTheBottom)
{
    const PixelCase c = GetParam();
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(30, 20, 8));
    image.Fill(0);
    image.SetPixel(c.x, c.y, 77);

    // Includes the two padding bytes of each 32-byte row, so a pixel written just outside the
    // width is noticed. Without a range check (30, 0) would land at byte 638 and (-1, 0) at byte
    // 607, both inside the 640-byte buffer.
    std::vector<BYTE> expected(image.Stride() * 20, 0);
    if (c.storedRow >= 0)
        expected[c.storedRow * image.Stride() + c.x] = 77;
    EXPECT_EQ(0, std::memcmp(expected.data(), image.Bits(), expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Corners, PaletteImagePixels,
                         ::testing::Values(PixelCase{0, 0, 19},  // top-left: last stored row
                                           PixelCase{29, 0, 19}, PixelCase{0, 19, 0}, PixelCase{29, 19, 0},
                                           PixelCase{15, 10, 9}, PixelCase{30, 0, -1},  // width: outside
                                           PixelCase{0, 20, -1}, PixelCase{-1, 0, -1}, PixelCase{0, -1, -1}));

TEST(PaletteImage, BitsWalksThePictureFromTheBottomUp)
{
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(30, 20, 8));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            image.SetPixel(x, y, static_cast<BYTE>(y));
    const BYTE* row = image.Bits();
    // Each pixel holds its own y, so the first stored row must read 19 and the last 0.
    for (int r = 0; r < 20; ++r, row += image.Stride())
        EXPECT_EQ(19 - r, row[0]) << "stored row " << r;
}

TEST(PaletteImage, PaletteEntriesWrapAt256AndStopAtThePaletteSize)
{
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(4, 4, 8));
    // Index 259 wraps to entry 3.
    image.SetPaletteEntry(256 + 3, 10, 20, 30);
    const RGBQUAD entry = image.GetPaletteEntry(3);
    EXPECT_EQ(10, entry.rgbRed);
    EXPECT_EQ(20, entry.rgbGreen);
    EXPECT_EQ(30, entry.rgbBlue);
    EXPECT_EQ(0, entry.rgbReserved);

    PaletteImage mono;
    ASSERT_NE(nullptr, mono.Create(4, 4, 1));
    mono.SetPaletteEntry(1, 1, 2, 3);
    mono.SetPaletteEntry(2, 9, 9, 9);  // past the two entries: ignored
    EXPECT_EQ(3, mono.GetPaletteEntry(1).rgbBlue);
    // Reading past the palette gives a zero entry, not memory beyond it; the pixels start right
    // behind the two entries.
    EXPECT_EQ(0, mono.GetPaletteEntry(2).rgbBlue);
}

struct BlendCase {
    // 0 keeps the entry, 100 reaches the target, and anything above counts as 100.
    UINT percent;
    BYTE red, green, blue;  // entry (100, 50, 200) blended toward (0, 250, 10)
};

class PaletteImageBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(PaletteImageBlend, EveryEntryMovesTowardTheColourAtMostAllTheWay)
{
    const BlendCase c = GetParam();
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(2, 2, 8));
    for (int i = 0; i < 256; ++i)
        image.SetPaletteEntry(i, 100, 50, 200);
    image.BlendPalette(RGB(0, 250, 10), c.percent);
    // The first, a middle and the last entry stand for the whole palette, which was filled with
    // one colour.
    for (int i : {0, 128, 255}) {
        const RGBQUAD entry = image.GetPaletteEntry(i);
        EXPECT_EQ(c.red, entry.rgbRed) << "entry " << i;
        EXPECT_EQ(c.green, entry.rgbGreen) << "entry " << i;
        EXPECT_EQ(c.blue, entry.rgbBlue) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Percents, PaletteImageBlend,
                         ::testing::Values(BlendCase{0, 100, 50, 200},
                                           BlendCase{33, 67, 116, 137},  // truncated
                                           BlendCase{50, 50, 150, 105}, BlendCase{100, 0, 250, 10},
                                           BlendCase{150, 0, 250, 10}));  // counts as 100

TEST(PaletteImage, CopyFromDuplicatesHeaderPaletteAndPixelsByteForByte)
{
    PaletteImage source;
    ASSERT_NE(nullptr, source.Create(7, 3, 8));
    // Red, green and blue differ from each other in nearly every entry, so swapped channels or
    // shifted entries would show.
    for (int i = 0; i < 256; ++i)
        source.SetPaletteEntry(i, i, 255 - i, i / 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            source.SetPixel(x, y, static_cast<BYTE>(x * 10 + y));
    std::memset(source.Bits() + 7, 0xEE, 1);  // padding bytes are copied too

    PaletteImage copy;
    // Starts larger than the source, so leftovers of the old size would be noticed.
    ASSERT_NE(nullptr, copy.Create(50, 50, 8));  // replaced entirely
    copy.CopyFrom(source);
    ASSERT_EQ(7, copy.Width());
    ASSERT_EQ(3, copy.Height());
    // 40 + 1024 + 8 * 3 = 1088 bytes, as the 7-pixel rows are padded to 8.
    const size_t blockSize = 40 + 256 * 4 + source.Stride() * 3;
    // Bits() points behind the header and the palette, so stepping back over both gives the start
    // of the block.
    const BYTE* sourceBlock = source.Bits() - 40 - 256 * 4;
    const BYTE* copyBlock = copy.Bits() - 40 - 256 * 4;
    EXPECT_EQ(0, std::memcmp(sourceBlock, copyBlock, blockSize));

    PaletteImage empty;
    // Copying an empty image empties the target; it does not leave the old picture.
    copy.CopyFrom(empty);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(PaletteImage, AnEmptyImageIgnoresEveryOperation)
{
    // Create is never called, so there is no block behind any of these calls.
    PaletteImage image;
    image.SetPixel(0, 0, 1);
    image.SetPaletteEntry(0, 1, 2, 3);
    image.BlendPalette(RGB(1, 2, 3), 50);
    image.Fill(9);
    EXPECT_EQ(nullptr, image.Bits());
    EXPECT_TRUE(image.IsEmpty());

    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP target = ::CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ previous = ::SelectObject(memory, target);
    ::SetPixel(memory, 0, 0, RGB(1, 2, 3));
    // The pixel set just before is the marker: drawing an empty image must leave its colour alone.
    image.Draw(memory, 0, 0);
    EXPECT_EQ(RGB(1, 2, 3), ::GetPixel(memory, 0, 0));
    ::SelectObject(memory, previous);
    ::DeleteObject(target);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

// A 40 x 30 true-colour target compatible with the screen, filled white.
class DrawTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hScreen = ::GetDC(nullptr);
        m_hDC = ::CreateCompatibleDC(m_hScreen);
        // Made from the screen's context on purpose: a new memory context holds a 1 x 1 monochrome
        // bitmap, and a bitmap compatible with that would be monochrome too.
        m_hBitmap = ::CreateCompatibleBitmap(m_hScreen, 40, 30);
        m_hPrevious = ::SelectObject(m_hDC, m_hBitmap);
        RECT all{0, 0, 40, 30};
        ::FillRect(m_hDC, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override
    {
        ::SelectObject(m_hDC, m_hPrevious);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
        ::ReleaseDC(nullptr, m_hScreen);
    }

    HDC m_hScreen = nullptr;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    // Selected back in TearDown before the bitmap is deleted, because a bitmap must not be deleted
    // while a context has it selected.
    HGDIOBJ m_hPrevious = nullptr;
};

TEST_F(DrawTarget, DrawPutsThePaletteColoursOfThePixelsAtXY)
{
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(5, 3, 8));
    image.SetPaletteEntry(0, 10, 20, 30);
    image.SetPaletteEntry(1, 200, 0, 0);
    image.SetPaletteEntry(2, 0, 0, 200);
    image.Fill(0);
    image.SetPixel(0, 0, 1);  // top-left
    image.SetPixel(4, 2, 2);  // bottom-right

    image.Draw(m_hDC, 7, 11);
    EXPECT_EQ(RGB(200, 0, 0), ::GetPixel(m_hDC, 7, 11));
    // Image pixel (4, 2) drawn at (7, 11) lands on (11, 13).
    EXPECT_EQ(RGB(0, 0, 200), ::GetPixel(m_hDC, 11, 13));
    // This is image pixel (2, 1), which still has the fill value 0 and so shows entry 0.
    EXPECT_EQ(RGB(10, 20, 30), ::GetPixel(m_hDC, 9, 12));
    // Nothing outside the 5 x 3 pixels at (7, 11).
    for (POINT outside : {POINT{6, 11}, POINT{7, 10}, POINT{12, 13}, POINT{11, 14}})
        EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(m_hDC, outside.x, outside.y))
            << outside.x << "," << outside.y;
}

TEST_F(DrawTarget, LaterDrawsShowNewPixelsButKeepTheFirstPalette)
{
    PaletteImage image;
    ASSERT_NE(nullptr, image.Create(4, 4, 8));
    image.SetPaletteEntry(0, 0, 128, 0);
    image.SetPaletteEntry(1, 128, 0, 128);
    image.Fill(0);
    // This first draw fixes the colours that later draws use, so the palette has to be complete
    // before it.
    image.Draw(m_hDC, 0, 0);
    ASSERT_EQ(RGB(0, 128, 0), ::GetPixel(m_hDC, 0, 0));

    image.SetPaletteEntry(0, 255, 255, 0);  // after the first draw: not shown
    image.SetPixel(3, 3, 1);                // pixels are copied on every draw
    image.Draw(m_hDC, 0, 0);
    EXPECT_EQ(RGB(0, 128, 0), ::GetPixel(m_hDC, 0, 0));
    // Entry 1 was set before the first draw, so the new pixel shows its purple although no pixel
    // used it then.
    EXPECT_EQ(RGB(128, 0, 128), ::GetPixel(m_hDC, 3, 3));

    // Create starts over: the new palette is used by the next first draw.
    ASSERT_NE(nullptr, image.Create(4, 4, 8));
    image.SetPaletteEntry(0, 255, 255, 0);
    image.Fill(0);
    image.Draw(m_hDC, 0, 0);
    EXPECT_EQ(RGB(255, 255, 0), ::GetPixel(m_hDC, 0, 0));
}

}  // namespace
