// lumbra.exe itself, in the virtual desktop, driven with real mouse input
// (SendInput) and checked by reading the screen back. A window of this test
// program lies under the canvas to show where clicks arrive.
#include "res/toolbar/toolbar_ids.h"
#include "tests/clicktarget.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr RECT kTargetRect{600, 300, 800, 400};
constexpr POINT kOnTarget{700, 350};

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Pixels of `screen` that differ from what they should be: blue inside
// `blue`, as in `desktop` elsewhere; the `ignored` rectangles are skipped.
int WrongPixels(const ScreenCapture& screen, const ScreenCapture& desktop, const RECT& blue,
                std::initializer_list<RECT> ignored)
{
    int wrong = 0;
    const RECT& area = screen.Area();
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (std::any_of(ignored.begin(), ignored.end(),
                            [&](const RECT& r) { return Inside(r, x, y); }))
                continue;
            COLORREF want = Inside(blue, x, y) ? kBlue : desktop.Pixel(x, y);
            if (screen.Pixel(x, y) != want)
                ++wrong;
        }
    }
    return wrong;
}

bool IsChecked(HWND toolbar, int id)
{
    return ::SendMessageA(::GetDlgItem(toolbar, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

TEST(EndToEnd, DrawsAFilledRectangleReleasesOnRightClickAndLetsClicksThrough)
{
    ClickTarget target(kTargetRect);
    mouseinput::MoveTo(POINT{1000, 700});
    PumpMessages();
    const ScreenCapture desktop;
    desktop.Save("endtoend-0-desktop");

    MarkerProcess marker;
    ASSERT_TRUE(marker.Started());
    HWND toolbar = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (toolbar = marker.Windows().toolbar) != nullptr; }));
    RECT toolbarRect;
    ::GetWindowRect(toolbar, &toolbarRect);
    PumpMessages();
    ::Sleep(300);  // the toolbar's first paint

    // Nothing of the canvas shows: the desktop everywhere but the toolbar.
    const ScreenCapture started;
    started.Save("endtoend-1-started");
    EXPECT_EQ(0, WrongPixels(started, desktop, RECT{}, {toolbarRect}));
    EXPECT_TRUE(IsChecked(toolbar, IDC_RELEASE));

    // Pick the filled rectangle on the toolbar and drag it out.
    RECT button;
    ::GetWindowRect(::GetDlgItem(toolbar, IDC_FILLED_RECTANGLE), &button);
    mouseinput::LeftClick(Centre(button));
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(toolbar, IDC_FILLED_RECTANGLE); }));
    mouseinput::LeftDrag(POINT{100, 100}, POINT{300, 200}, 10);
    mouseinput::MoveTo(POINT{1000, 700});
    ASSERT_TRUE(WaitUntil([] {
        ScreenCapture corners(RECT{99, 99, 301, 201});
        return corners.Pixel(100, 100) == kBlue && corners.Pixel(299, 199) == kBlue;
    }));

    // The 3 x 3 cursor window under the pointer paints nothing of its own:
    // what it shows is left out of the comparison.
    RECT cursorWindow{};
    if (HWND cursor = marker.Windows().cursorWindow)
        ::GetWindowRect(cursor, &cursorWindow);
    const ScreenCapture drawn;
    drawn.Save("endtoend-2-rectangle");
    EXPECT_EQ(0, WrongPixels(drawn, desktop, RECT{100, 100, 300, 200}, {toolbarRect, cursorWindow}));

    // A right click outside the toolbar switches drawing off and reaches
    // no window.
    ClickTarget::s_nRightMessages = 0;
    ClickTarget::s_nLeftDowns = 0;
    mouseinput::RightClick(kOnTarget);
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(toolbar, IDC_RELEASE); }));
    EXPECT_FALSE(IsChecked(toolbar, IDC_FILLED_RECTANGLE));
    EXPECT_EQ(0, ClickTarget::s_nRightMessages);
    EXPECT_EQ(0, ClickTarget::s_nLeftDowns);

    // With drawing off a click outside the strokes reaches the window below.
    mouseinput::LeftClick(kOnTarget);
    EXPECT_TRUE(WaitUntil([] { return ClickTarget::s_nLeftDowns > 0; }));
    const ScreenCapture released;
    released.Save("endtoend-3-released");
    EXPECT_EQ(kBlue, released.Pixel(200, 150)) << "the drawing stays";

    // Closing the toolbar ends the program.
    ::PostMessageA(toolbar, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return marker.Ended(); }));
    EXPECT_EQ(0u, marker.ExitCode());
}

}  // namespace
