// lumbra.exe on several real monitors: Wine outside its virtual desktop on
// a nested X server with Xinerama heads, one left of the primary monitor
// (scripts/test-monitors.sh starts it all and runs this program there).
// Strokes drawn with SendInput on each monitor and across their borders
// show exactly where drawn; the whiteboard covers every monitor under them;
// the eraser and Clear work there; the toolbar opens on the primary monitor.
// The zoom magnifies the monitor under the pointer, the primary one and the
// one left of it, and leaves the screen as it was.
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"
#include "tests/zoomchecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;

std::vector<MONITORINFO> Monitors()
{
    std::vector<MONITORINFO> found;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            ::GetMonitorInfoA(monitor, &info);
            reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void PickTool(HWND toolbar, int id)
{
    RECT button;
    ::GetWindowRect(::GetDlgItem(toolbar, id), &button);
    mouseinput::LeftClick(Centre(button));
    WaitUntil([&] { return ::SendMessageA(::GetDlgItem(toolbar, id), BM_GETCHECK, 0, 0) == BST_CHECKED; });
}

int CountBlue(const RECT& area)
{
    const ScreenCapture screen(area);
    int blue = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            blue += screen.Pixel(x, y) == kBlue;
    return blue;
}

// Pixels of `area` on screen that are blue, once the marker has painted
// `expected` of them (or after 20 seconds).
int BluePixels(const RECT& area, int expected)
{
    int blue = 0;
    WaitUntil([&] { return (blue = CountBlue(area)) == expected; });
    return blue;
}

RECT VirtualScreen()
{
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

TEST(SeveralMonitors, StrokesEraseAndClearOnEveryMonitorAndAcrossTheirBorders)
{
    const std::vector<MONITORINFO> monitors = Monitors();
    ASSERT_GE(monitors.size(), 2u);
    const RECT* primary = nullptr;
    const RECT* left = nullptr;
    for (const MONITORINFO& m : monitors) {
        if (m.dwFlags & MONITORINFOF_PRIMARY)
            primary = &m.rcMonitor;
        if (m.rcMonitor.left < 0)
            left = &m.rcMonitor;
    }
    ASSERT_NE(nullptr, primary);
    ASSERT_NE(nullptr, left) << "a monitor left of the primary one";

    MarkerProcess marker;
    ASSERT_TRUE(marker.Started());
    HWND toolbar = marker.WaitForToolbar();
    ASSERT_NE(nullptr, toolbar);
    RECT toolbarRect;
    ::GetWindowRect(toolbar, &toolbarRect);
    EXPECT_EQ(primary->right - 80, toolbarRect.right) << "opens on the primary monitor";
    EXPECT_EQ(primary->top + 40, toolbarRect.top);

    // A filled rectangle on each monitor, and one across each border.
    PickTool(toolbar, IDC_FILLED_RECTANGLE);
    std::vector<RECT> marks;
    std::vector<RECT> borders;  // across the left edge of every monitor but the leftmost
    for (const MONITORINFO& m : monitors) {
        const RECT& r = m.rcMonitor;
        marks.push_back(RECT{r.left + 100, r.top + 200, r.left + 300, r.top + 300});
        if (r.left > left->left)
            borders.push_back(RECT{r.left - 60, r.top + 400, r.left + 60, r.top + 460});
    }
    marks.insert(marks.end(), borders.begin(), borders.end());
    for (const RECT& mark : marks)
        mouseinput::LeftDrag(POINT{mark.left, mark.top}, POINT{mark.right, mark.bottom}, 3);
    mouseinput::MoveTo(POINT{primary->left + 5, primary->bottom - 5});
    for (const RECT& mark : marks) {
        EXPECT_EQ(Area(mark), BluePixels(mark, Area(mark))) << mark.left << "," << mark.top;
        RECT around = mark;
        ::InflateRect(&around, 3, 3);
        EXPECT_EQ(Area(mark), BluePixels(around, Area(mark))) << "nothing beside " << mark.left;
    }
    ScreenCapture(VirtualScreen()).Save("monitors-1-marks");

    // The whiteboard covers every monitor under the marks; taken away, it
    // leaves the screen as it was, pixel for pixel.
    const ScreenCapture before(VirtualScreen());
    keyinput::Chord({VK_CONTROL, VK_MENU, 'W'});
    for (const MONITORINFO& m : monitors) {
        const POINT free{m.rcMonitor.left + 20, m.rcMonitor.bottom - 20};
        EXPECT_TRUE(WaitUntil([&] {
            return ScreenCapture(RECT{free.x, free.y, free.x + 1, free.y + 1}).Pixel(free.x, free.y) ==
                   RGB(255, 255, 255);
        })) << "white on the monitor at "
            << m.rcMonitor.left;
    }
    for (const RECT& mark : marks)
        EXPECT_EQ(Area(mark), CountBlue(mark)) << "over the board " << mark.left;
    ScreenCapture(VirtualScreen()).Save("monitors-board");
    keyinput::Chord({VK_CONTROL, VK_MENU, 'W'});
    int different = -1;
    WaitUntil([&] {
        const ScreenCapture after(VirtualScreen());
        different = 0;
        for (LONG y = before.Area().top; y < before.Area().bottom; ++y)
            for (LONG x = before.Area().left; x < before.Area().right; ++x)
                different += before.Pixel(x, y) != after.Pixel(x, y);
        return different == 0;
    });
    EXPECT_EQ(0, different) << "the screen as before the board";

    // The eraser along the row of border marks cuts each of them in two.
    PickTool(toolbar, IDC_ERASER);
    const RECT across = borders.front();
    const int y = (across.top + across.bottom) / 2;
    mouseinput::LeftDrag(POINT{across.left - 20, y}, POINT{across.right + 20, y}, 6);
    mouseinput::MoveTo(POINT{primary->left + 5, primary->bottom - 5});
    EXPECT_EQ(0, BluePixels(RECT{across.left, y - 3, across.right, y + 3}, 0)) << "erased across the border";
    EXPECT_GT(CountBlue(across), Area(across) / 2);
    ScreenCapture(VirtualScreen()).Save("monitors-2-erased");

    // Clear removes everything on every monitor.
    RECT clear;
    ::GetWindowRect(::GetDlgItem(toolbar, IDC_CLEAR), &clear);
    mouseinput::LeftClick(Centre(clear));
    mouseinput::MoveTo(POINT{primary->left + 5, primary->bottom - 5});
    for (const RECT& mark : marks)
        EXPECT_EQ(0, BluePixels(mark, 0)) << mark.left;
    ScreenCapture(VirtualScreen()).Save("monitors-3-cleared");
}

TEST(SeveralMonitors, ZoomMagnifiesTheMonitorUnderThePointer)
{
    const zoomchecks::PatternWindow pattern(VirtualScreen());
    MarkerProcess marker;
    ASSERT_TRUE(marker.Started());
    HWND toolbar = marker.WaitForToolbar();
    ASSERT_NE(nullptr, toolbar);
    RECT toolbarRect;
    ::GetWindowRect(toolbar, &toolbarRect);
    auto settle = [&] {
        SettleMarker(toolbar);
        PumpMessages();
    };
    settle();
    const ScreenCapture before(VirtualScreen());
    for (const MONITORINFO& m : Monitors()) {
        const RECT& monitor = m.rcMonitor;
        if (!(m.dwFlags & MONITORINFOF_PRIMARY) && monitor.left >= 0)
            continue;  // the primary monitor and the one left of it
        const POINT pointer{monitor.left + 300, monitor.top + 200};
        mouseinput::MoveTo(pointer);
        settle();
        keyinput::Chord({VK_CONTROL, VK_MENU, 'M'});
        WaitUntil([start = ::GetTickCount()] { return ::GetTickCount() - start > 300; });
        settle();
        const zoomchecks::MappingResult result =
            zoomchecks::CheckMapping(before, monitor, toolbarRect, 2.0, pointer);
        EXPECT_GT(result.checked, 5000) << monitor.left;
        EXPECT_EQ(0, result.wrong) << "the monitor at " << monitor.left << ": first wrong pixel at "
                                   << result.firstWrong.x << "," << result.firstWrong.y;
        ScreenCapture(VirtualScreen()).Save("monitors-zoom-" + std::to_string(monitor.left));
        keyinput::Chord({VK_ESCAPE});
        settle();
    }
    int different = -1;
    WaitUntil([&] {
        const ScreenCapture after(VirtualScreen());
        different = 0;
        for (LONG y = before.Area().top; y < before.Area().bottom; ++y)
            for (LONG x = before.Area().left; x < before.Area().right; ++x)
                different += before.Pixel(x, y) != after.Pixel(x, y);
        return different == 0;
    });
    EXPECT_EQ(0, different) << "the screen as before the zoom";
}

}  // namespace
