// The zoom on the real lumbra.exe, driven with SendInput and read back from
// the screen: over a window of fixed blocks (and a stroke drawn before),
// every pixel of the magnified screen is the picture's pixel at its mapped
// point, at 2x and 4x, with the pointer in the middle and at two opposite
// corners (the four edges of the picture);
// the wheel and the arrow keys step the magnification; a stroke drawn in
// the zoom shows there; and once the zoom is left the screen and the
// drawing's history are exactly as before.
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"
#include "tests/zoomchecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr POINT kRestingPoint{640, 760};

class ZoomEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_marker.Started());
        ASSERT_NE(nullptr, m_hToolbar);
        Settle();
    }
    void Settle()
    {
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
    void MoveAndSettle(POINT pt)
    {
        mouseinput::MoveTo(pt);
        Settle();
    }
    void TurnWheel(int notches)
    {
        for (int i = 0; i < notches; ++i) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.mouseData = static_cast<DWORD>(WHEEL_DELTA);
            input.mi.dwFlags = MOUSEEVENTF_WHEEL;
            ::SendInput(1, &input, sizeof(input));
            ::Sleep(20);
        }
        Settle();
        ::Sleep(200);  // the animation's 150 ms
        Settle();
    }
    void ClickButton(int id)
    {
        RECT rc;
        ::GetWindowRect(::GetDlgItem(m_hToolbar, id), &rc);
        mouseinput::LeftClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        Settle();
    }
    RECT Toolbar() const
    {
        RECT rc;
        ::GetWindowRect(m_hToolbar, &rc);
        return rc;
    }

    void ExpectMapping(const ScreenCapture& before, double scale, POINT pointer)
    {
        MoveAndSettle(pointer);
        const zoomchecks::MappingResult result =
            zoomchecks::CheckMapping(before, ScreenRect(), Toolbar(), scale, pointer);
        EXPECT_GT(result.checked, 10000) << scale << "x";
        EXPECT_EQ(0, result.wrong) << scale << "x, pointer at " << pointer.x << "," << pointer.y
                                   << "; first wrong pixel at " << result.firstWrong.x << ","
                                   << result.firstWrong.y;
    }

    zoomchecks::PatternWindow m_pattern{ScreenRect()};
    MarkerProcess m_marker;
    HWND m_hToolbar = m_marker.WaitForToolbar();
};

int BlueInRow(const ScreenCapture& screen, int y, int from, int to)
{
    int count = 0;
    for (int x = from; x < to; ++x)
        count += screen.Pixel(x, y) == kBlue;
    return count;
}

TEST_F(ZoomEndToEnd, MagnifiesPansDrawsAndLeavesEverythingAsItWas)
{
    // A stroke before the zoom, then back to release mode.
    ClickButton(IDC_LINE);
    mouseinput::LeftDrag({100, 700}, {500, 700}, 6);
    Settle();
    Keys({VK_ESCAPE});
    MoveAndSettle(kRestingPoint);
    const ScreenCapture before;
    before.Save("zoom-before");
    ASSERT_GT(BlueInRow(before, 700, 100, 500), 300);

    MoveAndSettle({640, 400});
    // The toolbar is left out of the picture: the window under it, this
    // program's, paints that part while the zoom waits for it.
    keyinput::Chord({VK_CONTROL, VK_MENU, 'M'});
    WaitUntil([start = ::GetTickCount()] { return ::GetTickCount() - start > 300; });
    Settle();
    ExpectMapping(before, 2.0, {640, 400});
    ScreenCapture(ScreenRect()).Save("zoom-2x");

    TurnWheel(3);  // 2x -> 2.52x -> 3.17x -> 4x
    // Two opposite corners reveal the picture's four edges.
    for (POINT corner : {POINT{0, 0}, POINT{1279, 799}, POINT{640, 400}})
        ExpectMapping(before, 4.0, corner);
    ScreenCapture(ScreenRect()).Save("zoom-4x");
    for (int i = 0; i < 3; ++i)
        Keys({VK_DOWN});
    ::Sleep(200);
    ExpectMapping(before, 2.0, {300, 200});
    Keys({VK_UP});
    ::Sleep(200);
    ExpectMapping(before, 2.5198, {300, 200});

    // A stroke in the zoom, with the tool chosen before.
    Keys({VK_CONTROL, VK_MENU, 'D'});
    mouseinput::LeftDrag({300, 300}, {900, 300}, 6);
    Settle();
    const ScreenCapture zoomed;
    zoomed.Save("zoom-stroke");
    EXPECT_GT(BlueInRow(zoomed, 300, 300, 900), 550) << "the stroke shows in the zoom";

    Keys({VK_ESCAPE});  // leaves the zoom
    Keys({VK_ESCAPE});  // and drawing
    MoveAndSettle(kRestingPoint);
    const ScreenCapture after;
    after.Save("zoom-after");
    EXPECT_TRUE(after.SamePixels(before)) << "the screen is as before the zoom";

    // The history is the drawing's: undo takes back the stroke drawn before.
    Keys({VK_CONTROL, VK_MENU, 'Z'});
    MoveAndSettle(kRestingPoint);
    EXPECT_EQ(0, BlueInRow(ScreenCapture(), 700, 100, 500)) << "the stroke before the zoom is undone";
}

}  // namespace
