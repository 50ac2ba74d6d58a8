// The history of the drawing without a window: a rectangle of an image and
// its region captured and restored exactly, and the order and bounds of
// undo and redo.
#include "canvas/drawinghistory.h"
#include "framework/dc.h"
#include "framework/selectedobject.h"
#include "tests/regiontesting.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kKey = 0x00CCBBAA;
// A COLORREF is 0x00bbggrr, so red is in the lowest byte.
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;
constexpr RECT kImage{0, 0, 200, 100};

// An image of the finished strokes and their region, as the canvas keeps them.
class Drawing {
public:
    Drawing()
    {
        CClientDC screen(nullptr);
        m_dc.CreateCompatibleDC(&screen);
        // Made compatible with the screen, not with m_dc: a new memory DC holds a monochrome
        // bitmap, and a bitmap compatible with it would have no colours.
        m_bmp.CreateCompatibleBitmap(&screen, kImage.right, kImage.bottom);
        m_dc.SelectObject(&m_bmp);
        m_dc.FillSolidRect(kImage, kKey);
        // CombineRgn needs a destination that exists, so the region starts as an empty one rather
        // than as no region.
        m_drawn.CreateRectRgn(0, 0, 0, 0);
    }
    // Deleting the DC first frees the bitmap it has selected; GDI does not delete a bitmap that is
    // still selected into a DC.
    ~Drawing() { m_dc.DeleteDC(); }

    // Filling with kKey erases, so the area leaves the drawn region; another colour adds it.
    // Pixels and region must change together, since a patch captures both.
    void Fill(const RECT& r, COLORREF color)
    {
        m_dc.FillSolidRect(r, color);
        CRgn area;
        area.CreateRectRgnIndirect(r);
        m_drawn.CombineRgn(m_drawn, area, color == kKey ? RGN_DIFF : RGN_OR);
    }
    void FillEllipse(const RECT& r, COLORREF color)
    {
        CRgn area;
        area.CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
        CBrush brush(color);
        m_dc.FillRgn(&area, &brush);
        m_drawn.CombineRgn(m_drawn, area, RGN_OR);
    }
    DrawingPatch Capture(const RECT& r) { return DrawingPatch::Capture(m_dc, m_drawn, r); }
    // What the canvas does with a patch: its pixels back, and the drawn
    // region inside its rectangle replaced by the patch's.
    void Restore(const DrawingPatch& patch)
    {
        patch.RestorePixels(m_dc);
        // The cut comes before the union. With the union alone, parts drawn since the capture
        // would stay in the region although their pixels are back to the key colour.
        CRgn inside;
        inside.CreateRectRgnIndirect(patch.Bounds());
        m_drawn.CombineRgn(m_drawn, inside, RGN_DIFF);
        m_drawn.CombineRgn(m_drawn, patch.Region(), RGN_OR);
    }
    ScreenCapture Pixels() { return ScreenCapture(m_dc, kImage); }
    CRgn Region()
    {
        CRgn copy;
        copy.CreateRectRgn(0, 0, 0, 0);
        copy.CopyRgn(m_drawn);
        return copy;
    }

private:
    CBitmap m_bmp;
    CDC m_dc;
    CRgn m_drawn;
};

int DifferentPixels(const ScreenCapture& a, const ScreenCapture& b)
{
    int different = 0;
    for (int y = kImage.top; y < kImage.bottom; ++y)
        for (int x = kImage.left; x < kImage.right; ++x)
            different += a.Pixel(x, y) != b.Pixel(x, y);
    return different;
}

TEST(DrawingPatch, PutsBackExactlyThePixelsAndTheRegionOfItsRectangle)
{
    Drawing drawing;
    drawing.FillEllipse({20, 10, 120, 90}, kRed);
    drawing.Fill({150, 40, 190, 60}, kBlue);
    const ScreenCapture pixels = drawing.Pixels();
    const CRgn region = drawing.Region();

    // The rectangle cuts through both the ellipse and the blue rectangle, so the patch has to keep
    // partial shapes, and what lies outside must stay untouched.
    const RECT changed{60, 20, 170, 70};
    const DrawingPatch before = drawing.Capture(changed);
    drawing.Fill({60, 20, 170, 45}, kBlue);
    drawing.Fill({60, 45, 170, 70}, kKey);  // erased
    // Shows that the fills did change the image; otherwise the comparison after the restore would
    // prove nothing.
    EXPECT_NE(0, DifferentPixels(pixels, drawing.Pixels()));

    drawing.Restore(before);
    EXPECT_EQ(0, DifferentPixels(pixels, drawing.Pixels()));
    CRgn restored = drawing.Region();
    EXPECT_TRUE(SamePixels(region, restored)) << DescribeRegion(restored);
}

TEST(DrawingPatch, KeepsAFlatAreaSmall)
{
    Drawing drawing;
    drawing.Fill({0, 0, 200, 50}, kRed);
    // At four bytes a pixel the raw image would take 80 000 bytes, so the limit holds only if
    // equal pixels are stored compactly.
    EXPECT_LT(drawing.Capture(kImage).Bytes(), 1024u) << "two colours in 20 000 pixels";
}

// A change that is told apart by its rectangle's left edge.
DrawingChange Change(int id)
{
    // The drawing is gone when the function returns, so the patches must hold their own data. Both
    // are alike, as the tests only look at bounds, counts and bytes.
    Drawing drawing;
    return {drawing.Capture({id, 0, id + 1, 1}), drawing.Capture({id, 0, id + 1, 1})};
}

TEST(DrawingHistory, UndoesAndRedoesInOrderAndANewChangeDropsTheRedoSteps)
{
    DrawingHistory history;
    EXPECT_EQ(nullptr, history.Undo());
    for (int id : {1, 2, 3})
        history.Record(Change(id));
    // Undoing 3 and 2 and redoing 2 leaves 3 as the one redo step. Recording 4 drops it, so the
    // undos then give 4, 2 and 1.
    EXPECT_EQ(3, history.Undo()->before.Bounds().left);
    EXPECT_EQ(2, history.Undo()->before.Bounds().left);
    EXPECT_EQ(2, history.Redo()->after.Bounds().left);
    EXPECT_EQ(1u, history.RedoCount());
    history.Record(Change(4));
    EXPECT_EQ(0u, history.RedoCount());
    EXPECT_EQ(nullptr, history.Redo());
    EXPECT_EQ(4, history.Undo()->before.Bounds().left);
    EXPECT_EQ(2, history.Undo()->before.Bounds().left);
    EXPECT_EQ(1, history.Undo()->before.Bounds().left);
    EXPECT_EQ(nullptr, history.Undo());
}

TEST(DrawingHistory, KeepsTheLastChangesWithinItsCountAndItsBytes)
{
    DrawingHistory byCount;
    for (int id = 0; id < 300; ++id)
        byCount.Record(Change(id));
    EXPECT_EQ(DrawingHistory::kMaxChanges, byCount.UndoCount());
    const DrawingChange* oldest = nullptr;
    // The last change before null is the oldest one kept. The pointer stays usable because undone
    // changes remain in the history for redo.
    while (const DrawingChange* change = byCount.Undo())
        oldest = change;
    // Ids run from 0 to 299, so with the last N kept the oldest is 300 - N.
    EXPECT_EQ(300 - static_cast<int>(DrawingHistory::kMaxChanges), oldest->before.Bounds().left);

    // Times two because a change holds two equal patches, before and after.
    const std::size_t oneChange = Change(0).before.Bytes() * 2;
    // Room for 256 changes but bytes for only ten, so with 50 recorded it is the byte limit that
    // drops the oldest.
    DrawingHistory byBytes(256, oneChange * 10);
    for (int id = 0; id < 50; ++id)
        byBytes.Record(Change(id));
    EXPECT_EQ(10u, byBytes.UndoCount());
    EXPECT_LE(byBytes.Bytes(), oneChange * 10);
    byBytes.Clear();
    EXPECT_EQ(0u, byBytes.UndoCount());
    EXPECT_EQ(0u, byBytes.Bytes());
}

}  // namespace
