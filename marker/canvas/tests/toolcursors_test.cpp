// The tool cursors at every display scale: as large as the scale asks,
// hot spot moved with the picture, and sharp (every pixel one of the
// 96-DPI picture's colours, none blended).
#include "canvas/toolcursors.h"
#include "framework/displayscale.h"
#include "framework/gdiobjects.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Reads cursors back into plain pictures and compares the scaled ones with the 96-DPI one of the
// same tool. Read() takes size, hot spot and the set of colours from a cursor handle; the test
// asks ToolCursors for several tools and scales, checks these three, and checks that asking twice
// gives the same handle.
struct CursorPicture {
    SIZE size;
    POINT hotspot;
    std::set<COLORREF> colours;
};

CursorPicture Read(HCURSOR cursor)
{
    ICONINFO info{};
    EXPECT_TRUE(::GetIconInfo(cursor, &info));
    CBitmap mask, colour;
    // GetIconInfo() makes new bitmaps that the caller has to delete; these objects take them over
    // and do so on return.
    mask.Attach(info.hbmMask);
    colour.Attach(info.hbmColor);
    BITMAP bitmap{};
    ::GetObjectA(info.hbmColor, sizeof(bitmap), &bitmap);
    CursorPicture picture{{bitmap.bmWidth, bitmap.bmHeight},
                          {static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)},
                          {}};
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, info.hbmColor);
    for (int y = 0; y < bitmap.bmHeight; ++y)
        for (int x = 0; x < bitmap.bmWidth; ++x)
            picture.colours.insert(::GetPixel(dc, x, y));
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    return picture;
}

TEST(ToolCursors, ScaleSharplyWithTheDisplay)
{
    ToolCursors cursors;
    for (ToolKind tool :
         {ToolEraser, ToolHighlighter, ToolLine, ToolFilledEllipse, ToolArrow, ToolText, ToolVanishing}) {
        const CursorPicture drawn = Read(cursors.For(tool, 96));
        // Stops the test if it fails, as the figures below are all scaled from a side of 32.
        ASSERT_EQ(32, drawn.size.cx) << tool;
        for (UINT dpi : {120u, 144u, 192u}) {
            HCURSOR cursor = cursors.For(tool, dpi);
            ASSERT_NE(nullptr, cursor);
            EXPECT_EQ(cursor, cursors.For(tool, dpi)) << "made once per scale";
            const CursorPicture scaled = Read(cursor);
            const int side = ScaleToDpi(32, dpi);
            EXPECT_EQ(side, scaled.size.cx) << tool << " at " << dpi;
            EXPECT_EQ(side, scaled.size.cy) << tool << " at " << dpi;
            // MulDiv() rounds to the nearest whole number: at a side of 48, a hot spot at 5 would
            // go to 7.5 and so to 8.
            EXPECT_EQ(::MulDiv(drawn.hotspot.x, side, 32), scaled.hotspot.x) << tool << " at " << dpi;
            EXPECT_EQ(::MulDiv(drawn.hotspot.y, side, 32), scaled.hotspot.y) << tool << " at " << dpi;
            // Blending two neighbouring pixels would give a colour that the 96-DPI picture lacks.
            for (COLORREF c : scaled.colours)
                EXPECT_EQ(1u, drawn.colours.count(c))
                    << tool << " at " << dpi << ": blended colour " << std::hex << c;
        }
    }
    EXPECT_EQ(nullptr, cursors.For(ToolRelease, 144));
}

}  // namespace
