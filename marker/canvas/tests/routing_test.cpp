// The mouse router, fed synthetic hook events on a real canvas and toolbar.
#include "canvas/mouserouting.h"
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerfixture.h"
#include "tests/markerprocess.h"
#include "tests/regiontesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What OnMouseHook returns: true lets the event go on to the window under the pointer, false keeps
// it from there.
constexpr bool kPass = true;
constexpr bool kSwallow = false;

class Routing : public MarkerFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it makes the toolbar whose rectangle is read below. The two
        // flags are globals and would otherwise carry a press over from the test before.
        MarkerFixture::SetUp();
        g_bLeftButtonDown = false;
        g_bRightPressTaken = false;
        Toolbar().GetWindowRect(&m_rcToolbar);
    }
    bool Hook(UINT message, POINT pt)
    {
        // The result is taken before pumping; the paints and other messages the event caused are
        // then done before a test looks at the windows.
        bool result = Canvas().OnMouseHook(message, pt);
        PumpMessages();
        return result;
    }
    bool ShapeIsEmpty()
    {
        RECT box;
        return WindowShape().GetRgnBox(&box) == NULLREGION;
    }
    RECT m_rcToolbar{};
};

TEST_F(Routing, ReleaseToolPassesEveryEventUntouched)
{
    // Set by hand so that the first event, a plain move, has something to clear: without a drawing
    // tool the router must not believe in a held button.
    g_bLeftButtonDown = true;
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                         WM_MOUSEWHEEL, WM_MBUTTONDOWN}) {
        EXPECT_EQ(kPass, Hook(message, {500, 500})) << message;
        EXPECT_FALSE(Canvas().IsStroking()) << message;
        EXPECT_FALSE(g_bLeftButtonDown) << message;
    }
    EXPECT_EQ(ToolRelease, Canvas().GetTool());
    EXPECT_TRUE(ShapeIsEmpty());
}

struct EdgeCase {
    std::string name;
    // Added to left and top, or to right and bottom when useRightBottom is set.
    int dx, dy;  // offsets from the toolbar rectangle's corners
    bool useRightBottom;
    bool startsStroke;
};

TEST_F(Routing, PressOnTheToolbarRectangleReachesTheToolbar)
{
    Canvas().SelectTool(ToolLine);
    const RECT& r = m_rcToolbar;
    // Right and bottom are outside, as in PtInRect: (right - 1, bottom - 1) still belongs to the
    // toolbar, while x = right already starts a stroke.
    const EdgeCase cases[] = {
        {"left-top corner", 0, 0, false, false},    {"one pixel left of it", -1, 0, false, true},
        {"one pixel above it", 0, -1, false, true}, {"last pixel inside, bottom-right", -1, -1, true, false},
        {"right edge", 0, -1, true, true},          {"bottom edge", -1, 0, true, true},
    };
    for (const EdgeCase& c : cases) {
        POINT pt =
            c.useRightBottom ? POINT{r.right + c.dx, r.bottom + c.dy} : POINT{r.left + c.dx, r.top + c.dy};
        // Passed on in both cases, so only IsStroking tells a press for the toolbar from one that
        // draws.
        EXPECT_EQ(kPass, Hook(WM_LBUTTONDOWN, pt)) << c.name;
        EXPECT_EQ(c.startsStroke, Canvas().IsStroking()) << c.name;
        // Drops the stroke a case may have started, so that the next case does not find one in
        // progress.
        Canvas().EndStroke(pt, false);
    }
}

TEST_F(Routing, DragThatCrossesTheToolbarKeepsDrawing)
{
    Canvas().SelectTool(ToolLine);
    POINT outside{m_rcToolbar.right + 50, m_rcToolbar.bottom + 50};
    POINT inside{(m_rcToolbar.left + m_rcToolbar.right) / 2, (m_rcToolbar.top + m_rcToolbar.bottom) / 2};
    EXPECT_EQ(kPass, Hook(WM_LBUTTONDOWN, outside));
    // Only the press decides whose drag it is. Once a stroke has begun outside, moves and the
    // release over the toolbar still belong to it.
    EXPECT_EQ(kPass, Hook(WM_MOUSEMOVE, inside));
    EXPECT_TRUE(Canvas().IsStroking());
    EXPECT_EQ(kPass, Hook(WM_LBUTTONUP, inside));
    EXPECT_FALSE(Canvas().IsStroking());
    EXPECT_TRUE(WindowShape().PtInRegion(inside.x, inside.y));
}

TEST_F(Routing, LeftPressMoveAndReleaseDrawAndPassOn)
{
    Canvas().SelectTool(ToolFilledRectangle);
    EXPECT_EQ(kPass, Hook(WM_LBUTTONDOWN, {100, 100}));
    // The flag follows the button from press to release; the right button's handling depends on
    // it.
    EXPECT_TRUE(g_bLeftButtonDown);
    EXPECT_EQ(kPass, Hook(WM_MOUSEMOVE, {300, 200}));
    EXPECT_EQ(kPass, Hook(WM_LBUTTONUP, {300, 200}));
    EXPECT_FALSE(g_bLeftButtonDown);
    CRgn expected;
    expected.CreateRectRgn(100, 100, 300, 200);
    EXPECT_TRUE(SamePixels(expected, WindowShape()));
}

TEST_F(Routing, RightPressDuringADragCancelsWithoutReleasing)
{
    Canvas().SelectTool(ToolFilledRectangle);
    Hook(WM_LBUTTONDOWN, {100, 100});
    Hook(WM_MOUSEMOVE, {300, 200});
    // With the left button held, a right press cancels the stroke and keeps the tool. Both right
    // events are swallowed, while the left release passes as its press did.
    EXPECT_EQ(kSwallow, Hook(WM_RBUTTONDOWN, {300, 200}));
    EXPECT_FALSE(Canvas().IsStroking());
    EXPECT_EQ(kSwallow, Hook(WM_RBUTTONUP, {300, 200}));
    EXPECT_EQ(ToolFilledRectangle, Canvas().GetTool()) << "the left button is still held";
    EXPECT_EQ(kPass, Hook(WM_LBUTTONUP, {300, 200}));
    EXPECT_TRUE(ShapeIsEmpty());
}

TEST_F(Routing, ACancelledDragEndedOverTheToolbarLeavesRightClicksWorking)
{
    const POINT outside{m_rcToolbar.right + 50, m_rcToolbar.bottom + 50};
    const POINT onToolbar{m_rcToolbar.left + 5, m_rcToolbar.top + 5};
    // Both orders in which the two buttons can come up, since the outcome differs. Right first
    // finds the left button still held and keeps the tool; left first clears the flag, so the
    // right release counts as a right click and selects ToolRelease.
    const UINT orders[2][2] = {{WM_RBUTTONUP, WM_LBUTTONUP}, {WM_LBUTTONUP, WM_RBUTTONUP}};
    for (const auto& order : orders) {
        const bool rightFirst = order[0] == WM_RBUTTONUP;
        Canvas().SelectTool(ToolLine);
        Hook(WM_LBUTTONDOWN, outside);
        EXPECT_EQ(kSwallow, Hook(WM_RBUTTONDOWN, outside));
        EXPECT_EQ(kPass, Hook(WM_MOUSEMOVE, onToolbar));
        // The right release is the router's, as its press was; the left one
        // is the toolbar's.
        for (UINT up : order)
            EXPECT_EQ(up == WM_RBUTTONUP ? kSwallow : kPass, Hook(up, onToolbar))
                << "released over the toolbar: " << up;
        EXPECT_FALSE(g_bLeftButtonDown) << rightFirst;
        if (rightFirst) {
            // Released while the left button was held: drawing stays on.
            EXPECT_EQ(ToolLine, Canvas().GetTool());
            // A full right click after the cancelled drag must work as usual, which shows that no
            // flag was left set by the releases over the toolbar.
            EXPECT_EQ(kSwallow, Hook(WM_RBUTTONDOWN, outside));
            EXPECT_EQ(kSwallow, Hook(WM_RBUTTONUP, outside));
        }
        // Otherwise the right release itself was a right click outside.
        EXPECT_EQ(ToolRelease, Canvas().GetTool()) << rightFirst;
        EXPECT_TRUE(ShapeIsEmpty());
    }
}

// Released over the toolbar, where the toolbar would open its menu.
TEST_F(Routing, RightPressOutsideTheToolbarReleasedOverItReleasesAndIsSwallowed)
{
    Canvas().SelectTool(ToolLine);
    EXPECT_EQ(kSwallow, Hook(WM_RBUTTONDOWN, {m_rcToolbar.left - 50, m_rcToolbar.bottom + 50}));
    EXPECT_EQ(kPass, Hook(WM_MOUSEMOVE, {m_rcToolbar.left + 5, m_rcToolbar.top + 5}));
    // Where the press was decides, not where the release is. If this one passed, the toolbar would
    // get a right release without its press.
    EXPECT_EQ(kSwallow, Hook(WM_RBUTTONUP, {m_rcToolbar.left + 5, m_rcToolbar.top + 5}));
    EXPECT_EQ(ToolRelease, Canvas().GetTool());

    // A right click on the toolbar is the toolbar's (its menu).
    Canvas().SelectTool(ToolLine);
    EXPECT_EQ(kPass, Hook(WM_RBUTTONDOWN, {m_rcToolbar.left + 5, m_rcToolbar.top + 5}));
    EXPECT_EQ(kPass, Hook(WM_RBUTTONUP, {m_rcToolbar.left + 5, m_rcToolbar.top + 5}));
    EXPECT_EQ(ToolLine, Canvas().GetTool());
}

TEST_F(Routing, RightClickOutsideTheToolbarReleasesAndIsSwallowed)
{
    Canvas().SelectTool(ToolLine);
    // Unchecked first, so that the check found further down can only come from the router's right
    // click.
    Toolbar().CheckDlgButton(IDC_RELEASE, BST_UNCHECKED);
    EXPECT_EQ(kSwallow, Hook(WM_RBUTTONDOWN, {600, 600}));
    // The press alone changes nothing; the tool is released when the button comes up.
    EXPECT_EQ(ToolLine, Canvas().GetTool());
    EXPECT_EQ(kSwallow, Hook(WM_RBUTTONUP, {600, 600}));
    EXPECT_EQ(ToolRelease, Canvas().GetTool());
    EXPECT_EQ(static_cast<UINT>(BST_CHECKED), Toolbar().IsDlgButtonChecked(IDC_RELEASE));
    EXPECT_FALSE(Cursor().IsWindowVisible());
    EXPECT_TRUE(ShapeIsEmpty());
}

TEST_F(Routing, RightClickOnTheToolbarGoesToTheToolbar)
{
    Canvas().SelectTool(ToolLine);
    POINT onToolbar{m_rcToolbar.left + 5, m_rcToolbar.top + 5};
    EXPECT_EQ(kPass, Hook(WM_RBUTTONDOWN, onToolbar));
    EXPECT_EQ(kPass, Hook(WM_RBUTTONUP, onToolbar));
    EXPECT_EQ(ToolLine, Canvas().GetTool());
}

TEST_F(Routing, MoveCentresTheCursorWindowOnThePointerBehindTheCanvas)
{
    Canvas().SelectTool(ToolHighlighter);
    EXPECT_EQ(kPass, Hook(WM_MOUSEMOVE, {640, 400}));
    RECT cursor;
    Cursor().GetWindowRect(&cursor);
    // Three pixels each way with the pointer in the middle: 640 - 1 = 639 on the left, and 642 as
    // the excluded right edge.
    EXPECT_EQ(639, cursor.left);
    EXPECT_EQ(399, cursor.top);
    EXPECT_EQ(642, cursor.right);
    EXPECT_EQ(402, cursor.bottom);
    EXPECT_TRUE(Cursor().IsWindowVisible());
    EXPECT_EQ(Cursor().GetSafeHwnd(), ::GetWindow(Canvas(), GW_HWNDNEXT));
    // Nothing is drawn, so the canvas has no shape at this point and the system finds the cursor
    // window beneath it.
    EXPECT_EQ(Cursor().GetSafeHwnd(), ::WindowFromPoint(POINT{640, 400}));
}

TEST_F(Routing, OtherButtonsAndTheWheelWithoutCtrlPassOn)
{
    // Hook gives no wheel data and Ctrl is not held, so the wheel message here is an ordinary
    // scroll for the window below.
    Canvas().SelectTool(ToolLine);
    for (UINT message :
         {WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEWHEEL, WM_XBUTTONDOWN, WM_XBUTTONUP}) {
        EXPECT_EQ(kPass, Hook(message, {600, 600})) << message;
        EXPECT_FALSE(Canvas().IsStroking()) << message;
    }
}

TEST_F(Routing, CtrlWheelStepsThePenWidthAndIsSwallowedWhileDrawing)
{
    m_app->SelectTool(ToolLine);  // with the keyboard hook, which sees Ctrl
    Toolbar().PickWidth(10);
    const DWORD up = static_cast<DWORD>(WHEEL_DELTA) << 16;
    // The wheel distance is the signed high word. Going through WORD turns -120 into 0xFF88, which
    // gives 0xFF880000 after the shift.
    const DWORD down = static_cast<DWORD>(static_cast<WORD>(-WHEEL_DELTA)) << 16;
    const struct {
        DWORD wheel;
        int width;
    } steps[] = {{up, 16}, {up, 20}, {up, 20}, {down, 16}, {down, 10}, {down, 6}, {down, 2}, {down, 2}};
    // The key state reaches the application through its keyboard hook, so the callback waits until
    // IsKeyHeld agrees with the key before the test goes on.
    const keyinput::HeldKey ctrl(VK_CONTROL, [](bool down) {
        WaitUntil([&] { return GetMarkerApp().IsKeyHeld(VK_CONTROL) == down; });
    });
    ASSERT_TRUE(m_app->IsKeyHeld(VK_CONTROL));
    for (const auto& step : steps) {
        // Called directly because Hook has no parameter for the wheel data.
        EXPECT_EQ(kSwallow, Canvas().OnMouseHook(WM_MOUSEWHEEL, {600, 600}, step.wheel));
        PumpMessages();
        EXPECT_EQ(step.width, Toolbar().PenWidth());
    }
}

TEST_F(Routing, TextToolPressOpensABoxAndItsRectangleIsLeftToIt)
{
    Canvas().SelectTool(ToolText);
    EXPECT_EQ(kPass, Hook(WM_LBUTTONDOWN, {300, 300}));
    EXPECT_FALSE(Canvas().IsStroking());
    // An ASSERT, as the next line dereferences the box.
    ASSERT_NE(nullptr, Canvas().OpenBox());
    const RECT box = Canvas().OpenBox()->ScreenRect();
    EXPECT_EQ(kPass, Hook(WM_LBUTTONUP, {300, 300}));
    EXPECT_FALSE(g_bLeftButtonDown);

    // A press inside the box is the edit control's; the release clears the
    // flag however the button came up.
    const POINT inside{box.left + 2, box.top + 2};
    EXPECT_EQ(kPass, Hook(WM_LBUTTONDOWN, inside));
    EXPECT_EQ(box.left, Canvas().OpenBox()->ScreenRect().left) << "the same box";
    // Set by hand so that the release has a flag to clear, whatever the press inside the box did
    // with it.
    g_bLeftButtonDown = true;
    EXPECT_EQ(kPass, Hook(WM_LBUTTONUP, inside));
    EXPECT_FALSE(g_bLeftButtonDown);
    // Leaving the text tool closes the open box.
    Canvas().SelectTool(ToolRelease);
    EXPECT_EQ(nullptr, Canvas().OpenBox());
}

}  // namespace
