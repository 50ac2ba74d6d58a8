// The marker on several monitors, with the monitor enumeration replaced:
// the canvas covers the virtual screen they span (negative coordinates
// included), strokes work anywhere on it and across monitor borders, the
// toolbar opens on the primary monitor, and when the monitors change the
// canvas follows, keeps the strokes still on a monitor and brings the
// toolbar back when its monitor went away.
#include "canvas/monitorlayout.h"
#include "shapes/shape.h"
#include "tests/markerfixture.h"
#include "tests/regiontesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<RECT> g_monitors;  // the primary one first

BOOL WINAPI EnumerateFakeMonitors(HDC, LPCRECT, MONITORENUMPROC proc, LPARAM data)
{
    for (size_t i = 0; i < g_monitors.size(); ++i) {
        RECT monitor = g_monitors[i];
        if (!proc(reinterpret_cast<HMONITOR>(i + 1), nullptr, &monitor, data))
            break;
    }
    return TRUE;
}

BOOL WINAPI FakeMonitorInfo(HMONITOR monitor, LPMONITORINFO info)
{
    const size_t index = reinterpret_cast<size_t>(monitor) - 1;
    if (index >= g_monitors.size())
        return FALSE;
    info->rcMonitor = info->rcWork = g_monitors[index];
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

CRgn Rect(const RECT& r)
{
    CRgn rgn;
    rgn.CreateRectRgnIndirect(r);
    return rgn;
}

CRgn Union(std::initializer_list<RECT> rects)
{
    CRgn all = Rect(RECT{});
    for (const RECT& r : rects)
        all.CombineRgn(all, Rect(r), RGN_OR);
    return all;
}

constexpr RECT kPrimary{0, 0, 1280, 800};
constexpr RECT kLeft{-1024, 0, 0, 768};
constexpr RECT kRight{1280, 0, 2304, 768};
constexpr RECT kAbove{0, -768, 1024, 0};

struct LayoutCase {
    std::string name;
    std::vector<RECT> monitors;
    RECT virtualScreen;
};

TEST(MonitorLayout, SpansEveryMonitor)
{
    const LayoutCase cases[] = {
        {"one monitor", {kPrimary}, {0, 0, 1280, 800}},
        {"side by side", {kPrimary, kRight}, {0, 0, 2304, 800}},
        {"primary on the right", {kPrimary, kLeft}, {-1024, 0, 1280, 800}},
        {"stacked", {kPrimary, kAbove}, {0, -768, 1280, 800}},
        {"different sizes", {RECT{0, 0, 1024, 768}, RECT{-1920, -200, 0, 880}}, {-1920, -200, 1024, 880}},
    };
    for (const LayoutCase& c : cases) {
        const MonitorLayout layout(c.monitors);
        const RECT screen = layout.VirtualScreen();
        EXPECT_TRUE(::EqualRect(&screen, &c.virtualScreen)) << c.name;
        EXPECT_TRUE(::EqualRect(&layout.Primary(), &c.monitors.front())) << c.name;
        for (const RECT& monitor : c.monitors) {
            EXPECT_TRUE(layout.Region().PtInRegion(monitor.left, monitor.top)) << c.name;
            EXPECT_TRUE(layout.HoldsCentreOf(monitor)) << c.name;
        }
        EXPECT_FALSE(layout.HoldsCentreOf(RECT{5000, 5000, 5100, 5100})) << c.name;
    }
}

// The whole marker on the replaced monitors (the screen Wine really has
// stays one monitor: windows off it exist all the same).
class SeveralMonitors : public MarkerFixture {
protected:
    StartupCalls Calls() override
    {
        StartupCalls calls = SystemStartupCalls();
        calls.enumDisplayMonitors = &EnumerateFakeMonitors;
        calls.getMonitorInfo = &FakeMonitorInfo;
        return calls;
    }
    void Start(std::vector<RECT> monitors)
    {
        g_monitors = std::move(monitors);
        MarkerFixture::SetUp();
    }
    void SetUp() override {}
    void ChangeMonitors(std::vector<RECT> monitors)
    {
        g_monitors = std::move(monitors);
        Canvas().SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
        PumpMessages();
    }
    RECT WindowRect(CWnd& wnd)
    {
        RECT r;
        wnd.GetWindowRect(&r);
        return r;
    }
    void DrawRectangle(const RECT& r)
    {
        Canvas().SelectTool(ToolFilledRectangle);
        Stroke({r.left, r.top}, {r.right, r.bottom});
    }
    COLORREF Committed(int x, int y) { return Canvas().GetCommittedImage().GetPixel(x, y); }
};

TEST_F(SeveralMonitors, CanvasCoversTheVirtualScreenAndTheToolbarOpensOnThePrimary)
{
    struct Case {
        std::string name;
        std::vector<RECT> monitors;
        RECT canvas;  // one pixel wider and taller than the virtual screen
    };
    const Case cases[] = {
        {"side by side", {kPrimary, kRight}, {0, 0, 2305, 801}},
        {"primary on the right", {kPrimary, kLeft}, {-1024, 0, 1281, 801}},
        {"stacked", {kPrimary, kAbove}, {0, -768, 1281, 801}},
        {"different sizes", {RECT{0, 0, 1024, 768}, kRight}, {0, 0, 2305, 769}},
    };
    for (const Case& c : cases) {
        Start(c.monitors);
        const RECT canvas = WindowRect(Canvas());
        EXPECT_TRUE(::EqualRect(&canvas, &c.canvas)) << c.name;
        const RECT toolbar = WindowRect(Toolbar());
        const RECT& primary = c.monitors.front();
        EXPECT_EQ(primary.right - 80, toolbar.right) << c.name;
        EXPECT_EQ(primary.top + 40, toolbar.top) << c.name;
        MarkerFixture::TearDown();
    }
    Start({kPrimary});
}

TEST_F(SeveralMonitors, StrokesEraseAndClearAcrossTheBorderAtNegativeCoordinates)
{
    Start({kPrimary, kLeft});
    const RECT across{-300, 300, 200, 420};
    DrawRectangle(across);
    EXPECT_TRUE(SamePixels(Rect(across), WindowShape()));
    EXPECT_EQ(kBlue, Committed(-300, 300));
    EXPECT_EQ(kBlue, Committed(199, 419));

    // Through the router, as the hook passes screen coordinates.
    Canvas().SelectTool(ToolEraser);
    Canvas().OnMouseHook(WM_LBUTTONDOWN, {-250, 360});
    Canvas().OnMouseHook(WM_MOUSEMOVE, {150, 360});
    Canvas().OnMouseHook(WM_LBUTTONUP, {150, 360});
    PumpMessages();
    CRgn band = CRgn::FromHandle(MakeLineRegion(-250, 360, 150, 360, 14));
    CRgn expected = Rect(across);
    expected.CombineRgn(expected, band, RGN_DIFF);
    EXPECT_TRUE(SamePixels(expected, WindowShape()));
    EXPECT_EQ(kKey, Committed(0, 360));

    Canvas().ClearAll();
    PumpMessages();
    RECT box;
    EXPECT_EQ(NULLREGION, WindowShape().GetRgnBox(&box));
    EXPECT_EQ(kKey, Committed(-300, 300));
}

TEST_F(SeveralMonitors, ChangesKeepTheStrokesStillOnAMonitor)
{
    Start({kPrimary, kRight});
    const RECT onPrimary{100, 100, 300, 200};
    const RECT onRight{1400, 100, 1600, 200};
    const RECT across{1200, 300, 1400, 400};
    for (const RECT& r : {onPrimary, onRight, across})
        DrawRectangle(r);

    // The right monitor goes away: what lay on it goes with it.
    ChangeMonitors({kPrimary});
    const RECT canvas = WindowRect(Canvas());
    const RECT primaryAndOnePixel{0, 0, 1281, 801};
    EXPECT_TRUE(::EqualRect(&canvas, &primaryAndOnePixel));
    EXPECT_TRUE(SamePixels(Union({onPrimary, RECT{1200, 300, 1280, 400}}), WindowShape()));
    EXPECT_EQ(kBlue, Committed(1279, 399));

    // A monitor comes at the left: the strokes stay where they are, and
    // the new monitor takes strokes.
    ChangeMonitors({kPrimary, kLeft});
    EXPECT_EQ(-1024, WindowRect(Canvas()).left);
    const RECT onLeft{-500, 300, -300, 400};
    DrawRectangle(onLeft);
    EXPECT_TRUE(SamePixels(Union({onPrimary, RECT{1200, 300, 1280, 400}, onLeft}), WindowShape()));
    EXPECT_EQ(kBlue, Committed(150, 150));
    EXPECT_EQ(kKey, Committed(-600, 350));
}

TEST_F(SeveralMonitors, ToolbarComesBackWhenItsMonitorGoesAway)
{
    Start({kPrimary, kRight});
    const RECT started = WindowRect(Toolbar());
    const SIZE size{started.right - started.left, started.bottom - started.top};

    // On the primary monitor it stays where the user put it.
    Toolbar().SetWindowPos(nullptr, 300, 500, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ChangeMonitors({kPrimary, kLeft});
    EXPECT_EQ(300, WindowRect(Toolbar()).left);

    // On a monitor that goes away it comes back to where it opens.
    ChangeMonitors({kPrimary, kRight});
    Toolbar().SetWindowPos(nullptr, 1600, 300, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ChangeMonitors({kPrimary});
    const RECT back = WindowRect(Toolbar());
    EXPECT_EQ(started.left, back.left);
    EXPECT_EQ(started.top, back.top);
    EXPECT_EQ(size.cx, back.right - back.left);
}

}  // namespace
