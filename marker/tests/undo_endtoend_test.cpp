// Undo and redo on the real lumbra.exe, with real input: every kind of
// change (overlapping strokes, an eraser stroke, a key-colour shape, Clear)
// taken back in turn to the empty desktop, read back from the screen and
// clicked through, made again, and a new change dropping the redo steps.
#include "res/toolbar/toolbar_ids.h"
#include "tests/clicktarget.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The part of the screen the strokes are drawn in, with a window of another
// program under it.
constexpr RECT kArea{150, 230, 700, 470};
constexpr POINT kOnFirstStroke{420, 300};
constexpr POINT kRestingPoint{640, 760};

int DifferentPixels(const ScreenCapture& a, const ScreenCapture& b)
{
    int different = 0;
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x)
            different += a.Pixel(x, y) != b.Pixel(x, y);
    return different;
}

class UndoEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_marker.Started());
        ASSERT_NE(nullptr, m_hToolbar);
        Settle();
    }
    // The marker has handled the input and painted, and the window below
    // has repainted what the canvas no longer covers.
    void Settle()
    {
        mouseinput::MoveTo(kRestingPoint);
        SettleMarker(m_hToolbar);
        PumpMessages();
        ::Sleep(30);
        PumpMessages();
    }
    void Keys(const std::vector<WORD>& keys)
    {
        keyinput::Chord(keys);
        Settle();
    }
    void ClickButton(int id)
    {
        RECT rc;
        ::GetWindowRect(::GetDlgItem(m_hToolbar, id), &rc);
        mouseinput::LeftClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        Settle();
    }
    void ClickClient(int x, int y)
    {
        POINT pt{x, y};
        ::ClientToScreen(m_hToolbar, &pt);
        mouseinput::LeftClick(pt);
        Settle();
    }
    void Drag(POINT from, POINT to)
    {
        mouseinput::LeftDrag(from, to, 6);
        Settle();
    }
    // The drawing area now, kept as the state after `name`.
    ScreenCapture Shot(const std::string& name)
    {
        ScreenCapture shot(kArea);
        shot.Save("undo-" + name);
        return shot;
    }
    bool ClickReachesTheWindowBelow(POINT pt)
    {
        ClickTarget::s_nLeftDowns = 0;
        mouseinput::LeftClick(pt);
        Settle();
        return ClickTarget::s_nLeftDowns > 0;
    }

    ClickTarget m_target{kArea};
    MarkerProcess m_marker;
    HWND m_hToolbar = m_marker.WaitForToolbar();
};

TEST_F(UndoEndToEnd, EveryChangeIsUndoneToTheEmptyDesktopAndRedone)
{
    std::vector<ScreenCapture> states;
    states.push_back(Shot("0-desktop"));

    Keys({VK_CONTROL, VK_MENU, 'D'});  // the highlighter, blue
    Drag({200, 300}, {640, 300});
    states.push_back(Shot("1-stroke"));
    ClickButton(IDC_FILLED_RECTANGLE);
    ClickClient(76 + 2 * 14 + 6, 42 + 6);  // red
    Drag({250, 270}, {380, 400});
    states.push_back(Shot("2-overlapping"));
    ClickButton(IDC_ERASER);
    Drag({320, 250}, {320, 440});
    states.push_back(Shot("3-erased"));
    ClickClient(66, 40);  // the key colour
    ClickButton(IDC_FILLED_ELLIPSE);
    Drag({450, 260}, {560, 360});
    states.push_back(Shot("4-key-shape"));
    Keys({VK_CONTROL, VK_MENU, 'C'});
    states.push_back(Shot("5-cleared"));
    ASSERT_EQ(0, DifferentPixels(states[0], states[5]));
    for (size_t i = 1; i < 5; ++i)
        ASSERT_NE(0, DifferentPixels(states[i - 1], states[i])) << "change " << i << " shows";

    // Back, alternating the drawing-mode key and the hotkey.
    for (int i = 4; i >= 0; --i) {
        if (i % 2)
            Keys({VK_CONTROL, 'Z'});
        else
            Keys({VK_CONTROL, VK_MENU, 'Z'});
        EXPECT_EQ(0, DifferentPixels(states[i], ScreenCapture(kArea))) << "undone to state " << i;
    }
    Keys({VK_CONTROL, 'Z'});  // nothing left: nothing happens
    EXPECT_EQ(0, DifferentPixels(states[0], ScreenCapture(kArea)));
    Keys({VK_ESCAPE});
    EXPECT_TRUE(ClickReachesTheWindowBelow(kOnFirstStroke)) << "no stroke left where the first one was";

    // Forward again; in release mode only the hotkey redoes.
    Keys({VK_CONTROL, VK_MENU, 'Y'});
    EXPECT_EQ(0, DifferentPixels(states[1], ScreenCapture(kArea))) << "redone to state 1";
    EXPECT_FALSE(ClickReachesTheWindowBelow(kOnFirstStroke)) << "the stroke takes the click again";
    Keys({VK_CONTROL, VK_MENU, 'D'});
    const std::vector<std::vector<WORD>> redoKeys = {
        {VK_CONTROL, 'Y'}, {VK_CONTROL, VK_SHIFT, 'Z'}, {VK_CONTROL, VK_MENU, 'Y'}, {VK_CONTROL, 'Y'}};
    for (size_t i = 2; i <= 5; ++i) {
        Keys(redoKeys[i - 2]);
        EXPECT_EQ(0, DifferentPixels(states[i], ScreenCapture(kArea))) << "redone to state " << i;
    }

    // Two steps back, then a new stroke: the two steps cannot be redone.
    Keys({VK_CONTROL, 'Z'});
    Keys({VK_CONTROL, 'Z'});
    EXPECT_EQ(0, DifferentPixels(states[3], ScreenCapture(kArea)));
    ClickButton(IDC_LINE);
    ClickClient(76 + 2 * 14 + 6, 42 + 6);  // red
    Drag({200, 420}, {640, 420});
    const ScreenCapture withNewStroke = Shot("6-new-stroke");
    Keys({VK_CONTROL, 'Y'});
    EXPECT_EQ(0, DifferentPixels(withNewStroke, ScreenCapture(kArea))) << "nothing to redo";
    Keys({VK_CONTROL, 'Z'});
    EXPECT_EQ(0, DifferentPixels(states[3], ScreenCapture(kArea))) << "the new stroke is undone first";
}

}  // namespace
