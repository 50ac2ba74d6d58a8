// lumbra.exe itself, in the virtual desktop, driven with real mouse input
// (SendInput) and checked by reading the screen back. A window of this test
// program lies under the canvas to show where clicks arrive.
#include "framework/afxwin.h"
#include "res/toolbar/toolbar_ids.h"
#include "shapes/freehandshape.h"
#include "tests/clicktarget.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr RECT kTargetRect{600, 300, 800, 400};
constexpr POINT kOnTarget{700, 350};

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

CRgn Region(const RECT& r)
{
    CRgn region;
    region.CreateRectRgnIndirect(r);
    return region;
}

// Pixels of `screen` that differ from what they should be: blue inside
// `blue`, as in `desktop` elsewhere; the `ignored` rectangles are skipped.
int WrongPixels(const ScreenCapture& screen, const ScreenCapture& desktop, const CRgn& blue,
                std::initializer_list<RECT> ignored)
{
    int wrong = 0;
    const RECT& area = screen.Area();
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (std::any_of(ignored.begin(), ignored.end(), [&](const RECT& r) { return Inside(r, x, y); }))
                continue;
            COLORREF want = blue.PtInRegion(x, y) ? kBlue : desktop.Pixel(x, y);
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

void PickTool(HWND toolbar, int id)
{
    RECT button;
    ::GetWindowRect(::GetDlgItem(toolbar, id), &button);
    mouseinput::LeftClick(Centre(button));
    WaitUntil([&] { return IsChecked(toolbar, id); });
}

// The window under `pt` has painted the colour it should: polls the screen.
bool ShowsColour(POINT pt, COLORREF colour)
{
    return WaitUntil([&] {
        ScreenCapture one(RECT{pt.x, pt.y, pt.x + 1, pt.y + 1});
        return one.Pixel(pt.x, pt.y) == colour;
    });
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
    EXPECT_EQ(0, WrongPixels(started, desktop, Region(RECT{}), {toolbarRect}));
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
    EXPECT_EQ(0, WrongPixels(drawn, desktop, Region(RECT{100, 100, 300, 200}), {toolbarRect, cursorWindow}));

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

namespace {

// Hundreds of filled rectangles in a grid over the whole screen (around the
// toolbar), 24 x 14 pixels every 64 x 40: one lies on the click target,
// and the target's centre lies between them.
std::vector<RECT> GridOfMarks(const RECT& toolbar)
{
    RECT keepOff = toolbar;
    ::InflateRect(&keepOff, 12, 12);
    std::vector<RECT> marks;
    for (int y = 8; y + 14 < 800; y += 40) {
        for (int x = 8; x + 24 < 1280; x += 64) {
            RECT mark{x, y, x + 24, y + 14}, overlap;
            if (!::IntersectRect(&overlap, &mark, &keepOff))
                marks.push_back(mark);
        }
    }
    return marks;
}

// The click target belongs to this program: it repaints what the 3 x 3
// cursor window (which paints nothing) uncovered on it only while this
// program handles its messages.
void RepaintTheWindowBelow(ClickTarget& target)
{
    target.Repaint();
    for (int i = 0; i < 5; ++i) {
        PumpMessages();
        ::Sleep(40);
    }
}

TEST(EndToEnd, HundredsOfStrokesStayExactAndAnEraserAcrossTheScreenRemovesExactlyItsPixels)
{
    ClickTarget target(kTargetRect);
    mouseinput::MoveTo(POINT{1279, 799});
    PumpMessages();
    const ScreenCapture desktop;

    MarkerProcess marker;
    ASSERT_TRUE(marker.Started());
    HWND toolbar = marker.WaitForToolbar();
    ASSERT_NE(nullptr, toolbar);
    RECT toolbarRect;
    ::GetWindowRect(toolbar, &toolbarRect);
    ::Sleep(300);  // the toolbar's first paint

    PickTool(toolbar, IDC_FILLED_RECTANGLE);
    const std::vector<RECT> marks = GridOfMarks(toolbarRect);
    ASSERT_GT(marks.size(), 300u);
    CRgn drawn = Region(RECT{});
    for (const RECT& mark : marks) {
        mouseinput::LeftDrag(POINT{mark.left, mark.top}, POINT{mark.right, mark.bottom}, 1);
        drawn.CombineRgn(drawn, Region(mark), RGN_OR);
    }

    // One more, across several tiles and over earlier marks.
    const RECT last{333, 222, 555, 333};
    mouseinput::LeftDrag(POINT{last.left, last.top}, POINT{last.right, last.bottom}, 4);
    drawn.CombineRgn(drawn, Region(last), RGN_OR);
    mouseinput::MoveTo(POINT{1279, 799});
    ASSERT_TRUE(ShowsColour(POINT{last.right - 1, last.bottom - 1}, kBlue));
    RECT cursorWindow{};
    if (HWND cursor = marker.Windows().cursorWindow)
        ::GetWindowRect(cursor, &cursorWindow);
    RepaintTheWindowBelow(target);
    const ScreenCapture marked;
    marked.Save("endtoend-4-marks");
    EXPECT_EQ(0, WrongPixels(marked, desktop, drawn, {toolbarRect, cursorWindow}));

    // The eraser (pen 10: a 14-pixel band) on a slant across the screen.
    PickTool(toolbar, IDC_ERASER);
    const std::vector<POINT> path{{20, 140}, {300, 260}, {640, 420}, {1000, 560}, {1260, 700}};
    mouseinput::LeftDown(path.front());
    for (const POINT& pt : path)
        mouseinput::MoveTo(pt);
    mouseinput::LeftUp(path.back());
    EraserShape eraser;
    eraser.SetColorAndWidth(0, 10);
    eraser.Begin(path.front().x, path.front().y);
    for (const POINT& pt : path)
        eraser.DragTo(pt.x, pt.y);
    eraser.End(path.back().x, path.back().y);
    CRgn erased = CRgn::FromHandle(eraser.CreateRegion());
    drawn.CombineRgn(drawn, erased, RGN_DIFF);
    mouseinput::MoveTo(POINT{1279, 799});

    // A right click between the marks switches drawing off.
    mouseinput::RightClick(POINT{40, 780});
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(toolbar, IDC_RELEASE); }));
    ::Sleep(300);
    RepaintTheWindowBelow(target);
    const ScreenCapture afterEraser;
    afterEraser.Save("endtoend-5-erased");
    EXPECT_EQ(0, WrongPixels(afterEraser, desktop, drawn, {toolbarRect}));

    // With drawing off, a click between the marks reaches the window below;
    // a click on a mark over it does not.
    ClickTarget::s_nLeftDowns = 0;
    const RECT onTarget = *std::find_if(marks.begin(), marks.end(), [](const RECT& m) {
        return Inside(kTargetRect, m.left, m.top) && Inside(kTargetRect, m.right, m.bottom);
    });
    mouseinput::LeftClick(Centre(onTarget));
    ::Sleep(300);
    PumpMessages();
    EXPECT_EQ(0, ClickTarget::s_nLeftDowns) << "a click on a stroke";
    mouseinput::LeftClick(kOnTarget);
    EXPECT_TRUE(WaitUntil([] { return ClickTarget::s_nLeftDowns > 0; }));
}

}  // namespace

namespace {

// A drag cancelled with the right button and then released over the
// toolbar (either button first) must not leave the left button counted as
// held: a right click outside the toolbar still switches drawing off.
TEST(EndToEnd, ACancelledDragReleasedOverTheToolbarLeavesTheRightClickWorking)
{
    MarkerProcess marker;
    ASSERT_TRUE(marker.Started());
    HWND toolbar = marker.WaitForToolbar();
    ASSERT_NE(nullptr, toolbar);
    RECT toolbarRect;
    ::GetWindowRect(toolbar, &toolbarRect);
    const POINT onToolbar{toolbarRect.left + 3, toolbarRect.bottom - 3};
    const POINT outside{900, 650};

    for (bool rightFirst : {true, false}) {
        PickTool(toolbar, IDC_LINE);
        mouseinput::LeftDown(outside);
        mouseinput::MoveTo(POINT{outside.x - 40, outside.y - 20});
        mouseinput::RightDown(POINT{outside.x - 40, outside.y - 20});
        mouseinput::MoveTo(onToolbar);
        if (rightFirst) {
            mouseinput::RightUp(onToolbar);
            mouseinput::LeftUp(onToolbar);
        } else {
            mouseinput::LeftUp(onToolbar);
            mouseinput::RightUp(onToolbar);
        }
        mouseinput::RightClick(outside);
        EXPECT_TRUE(WaitUntil([&] { return IsChecked(toolbar, IDC_RELEASE); }))
            << (rightFirst ? "right released first" : "left released first");
        EXPECT_FALSE(IsChecked(toolbar, IDC_LINE));
    }

    // Drawing goes on as before: a line drawn after it shows.
    PickTool(toolbar, IDC_LINE);
    mouseinput::LeftDrag(POINT{200, 600}, POINT{500, 600}, 6);
    mouseinput::MoveTo(POINT{1000, 700});
    EXPECT_TRUE(ShowsColour(POINT{350, 600}, kBlue));

    // The close button still ends the program.
    RECT close;
    ::GetWindowRect(::GetDlgItem(toolbar, IDCANCEL), &close);
    mouseinput::LeftClick(Centre(close));
    ASSERT_TRUE(WaitUntil([&] { return marker.Ended(); }));
    EXPECT_EQ(0u, marker.ExitCode());
}

}  // namespace
