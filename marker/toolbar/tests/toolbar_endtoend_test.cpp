// The whole program, lumbra.exe, driven through its toolbar with real mouse
// and keyboard input in the virtual desktop; every claim is read back from
// the screen.
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kRed = 0x000000FF;

const int kToolButtons[] = {IDC_RELEASE,    IDC_HIGHLIGHTER, IDC_LINE,           IDC_FILLED_RECTANGLE,
                            IDC_RECTANGLE,  IDC_ELLIPSE,     IDC_FILLED_ELLIPSE, IDC_ERASER,
                            IDC_ARROW_TOOL, IDC_TEXT_TOOL,   IDC_VANISHING_INK};

class ToolbarEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_marker.Started());
        ASSERT_NE(nullptr, m_hToolbar) << "the toolbar did not appear";
        Settle();
        m_crDesktop = ScreenCapture().Pixel(kDesktopProbe.x, kDesktopProbe.y);
    }

    // Lets the marker handle the input sent so far and paint.
    void Settle() const
    {
        for (int i = 0; i < 3; ++i) {
            DWORD_PTR result;
            ::SendMessageTimeoutA(m_hToolbar, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result);
            ::Sleep(60);
        }
    }

    POINT Client(int x, int y) const
    {
        POINT pt{x, y};
        ::ClientToScreen(m_hToolbar, &pt);
        return pt;
    }

    RECT ControlRect(int id) const
    {
        RECT rc;
        ::GetWindowRect(::GetDlgItem(m_hToolbar, id), &rc);
        return rc;
    }

    POINT ControlCentre(int id) const
    {
        const RECT rc = ControlRect(id);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    RECT ToolbarRect() const
    {
        RECT rc;
        ::GetWindowRect(m_hToolbar, &rc);
        return rc;
    }

    // Clicks a button, then moves the pointer off the toolbar so that no
    // button shows its hover look.
    void ClickButton(int id)
    {
        mouseinput::LeftClick(ControlCentre(id));
        mouseinput::MoveTo(kRestingPoint);
        Settle();
    }

    void ClickClient(int x, int y)
    {
        mouseinput::LeftClick(Client(x, y));
        mouseinput::MoveTo(kRestingPoint);
        Settle();
    }

    void Drag(POINT from, POINT to)
    {
        mouseinput::LeftDrag(from, to, 8);
        mouseinput::MoveTo(kRestingPoint);
        Settle();
    }

    // The tool buttons whose sunken edge (shadow colour at the top left,
    // highlight colour at the bottom right) shows on the screen.
    std::vector<int> ToolButtonsShownChecked() const
    {
        const ScreenCapture screen;
        std::vector<int> checked;
        for (int id : kToolButtons) {
            const RECT rc = ControlRect(id);
            if (screen.Pixel(rc.left, rc.top) == ::GetSysColor(COLOR_BTNSHADOW) &&
                screen.Pixel(rc.right - 1, rc.bottom - 1) == ::GetSysColor(COLOR_BTNHIGHLIGHT))
                checked.push_back(id);
        }
        return checked;
    }

    // The tool buttons that report themselves checked.
    std::vector<int> ToolButtonsChecked() const
    {
        std::vector<int> checked;
        for (int id : kToolButtons)
            if (::SendMessageA(::GetDlgItem(m_hToolbar, id), BM_GETCHECK, 0, 0) == BST_CHECKED)
                checked.push_back(id);
        return checked;
    }

    void ExpectOnlyChecked(int id) const
    {
        EXPECT_EQ(std::vector<int>{id}, ToolButtonsShownChecked());
        EXPECT_EQ(std::vector<int>{id}, ToolButtonsChecked());
    }

    COLORREF PixelAt(POINT pt) const { return ScreenCapture().Pixel(pt.x, pt.y); }
    COLORREF ClientPixel(int x, int y) const { return PixelAt(Client(x, y)); }

    void SaveToolbarScreenshot(const std::string& name) const
    {
        RECT rc = ToolbarRect();
        ::InflateRect(&rc, 20, 20);
        ScreenCapture(rc).Save(name);
    }

    // Far from the toolbar and from every stroke the tests draw.
    static constexpr POINT kRestingPoint{640, 760};
    static constexpr POINT kDesktopProbe{100, 700};

    MarkerProcess m_marker;
    HWND m_hToolbar = m_marker.WaitForToolbar();
    COLORREF m_crDesktop = 0;
};

TEST_F(ToolbarEndToEnd, OpensTopRightWithReleaseCheckedAndABluePreview)
{
    const RECT toolbar = ToolbarRect();
    EXPECT_EQ(ScreenRect().right - 80, toolbar.right);
    EXPECT_EQ(40, toolbar.top);
    ExpectOnlyChecked(IDC_RELEASE);
    // The preview: a blue line 10 pixels wide on light grey.
    EXPECT_EQ(kBlue, ClientPixel(30, 41));
    EXPECT_EQ(0x00EEEEEEu, ClientPixel(7, 29));
    EXPECT_EQ(0x00646464u, ClientPixel(6, 28));
    SaveToolbarScreenshot("toolbar_normal");
}

TEST_F(ToolbarEndToEnd, HoveredButtonLightsUp)
{
    const RECT line = ControlRect(IDC_LINE);
    mouseinput::MoveTo(ControlCentre(IDC_LINE));
    Settle();
    const ScreenCapture screen;
    EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), screen.Pixel(line.left, line.top)) << "raised edge";
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), screen.Pixel(line.right - 1, line.bottom - 1));
    SaveToolbarScreenshot("toolbar_hover");
}

TEST_F(ToolbarEndToEnd, LineButtonBecomesTheOnlyCheckedToolAndDrawsALine)
{
    ClickButton(IDC_LINE);
    ExpectOnlyChecked(IDC_LINE);
    ClickButton(IDC_LINE);
    ExpectOnlyChecked(IDC_LINE);

    Drag({200, 300}, {500, 300});
    EXPECT_EQ(kBlue, PixelAt({350, 300}));
    EXPECT_EQ(m_crDesktop, PixelAt({350, 330}));
}

TEST_F(ToolbarEndToEnd, RightClickOnTheDesktopChecksRelease)
{
    ClickButton(IDC_RECTANGLE);
    ExpectOnlyChecked(IDC_RECTANGLE);
    mouseinput::RightClick({600, 600});
    mouseinput::MoveTo(kRestingPoint);
    Settle();
    ExpectOnlyChecked(IDC_RELEASE);
    // Drawing is off: a drag leaves nothing.
    Drag({200, 300}, {500, 400});
    EXPECT_EQ(m_crDesktop, PixelAt({350, 350}));
}

TEST_F(ToolbarEndToEnd, ClearRemovesEveryStrokeAndKeepsTheTool)
{
    ClickButton(IDC_FILLED_RECTANGLE);
    Drag({200, 200}, {300, 300});
    Drag({400, 200}, {500, 300});
    ASSERT_EQ(kBlue, PixelAt({250, 250}));
    ASSERT_EQ(kBlue, PixelAt({450, 250}));

    ClickButton(IDC_CLEAR);
    EXPECT_EQ(m_crDesktop, PixelAt({250, 250}));
    EXPECT_EQ(m_crDesktop, PixelAt({450, 250}));
    ExpectOnlyChecked(IDC_FILLED_RECTANGLE);
}

TEST_F(ToolbarEndToEnd, RedAndWidthTwentyGiveARedStrokeTwentyPixelsWide)
{
    ClickClient(76 + 2 * 14 + 6, 42 + 6);  // red, lower row
    ClickClient(380, 40);                  // width 20
    EXPECT_EQ(kRed, ClientPixel(30, 41)) << "preview";
    EXPECT_EQ(0x00FFFFFFu, ClientPixel(381, 30)) << "width sample 20 is current";
    EXPECT_NE(0x00FFFFFFu, ClientPixel(329, 30)) << "width sample 10 no longer is";

    ClickButton(IDC_LINE);
    Drag({200, 400}, {600, 400});
    const ScreenCapture screen;
    int red = 0;
    for (int y = 370; y < 430; ++y)
        red += screen.Pixel(400, y) == kRed;
    EXPECT_EQ(20, red);
    SaveToolbarScreenshot("toolbar_red_20");
}

TEST_F(ToolbarEndToEnd, KeySwatchMakesAFilledEllipseCutAHole)
{
    ClickButton(IDC_FILLED_RECTANGLE);
    Drag({200, 200}, {500, 450});
    ASSERT_EQ(kBlue, PixelAt({350, 325}));

    ClickClient(66, 40);  // the key swatch
    EXPECT_EQ(0x00FF6666u, ClientPixel(7, 29)) << "preview background";
    SaveToolbarScreenshot("toolbar_key_colour");

    ClickButton(IDC_FILLED_ELLIPSE);
    Drag({300, 275}, {400, 375});
    EXPECT_EQ(m_crDesktop, PixelAt({350, 325})) << "hole";
    EXPECT_EQ(kBlue, PixelAt({302, 277})) << "corner outside the ellipse";
    EXPECT_EQ(kBlue, PixelAt({220, 220}));
}

TEST_F(ToolbarEndToEnd, StaysAboveTheStrokesDrawnAcrossIt)
{
    const RECT toolbar = ToolbarRect();
    ClickClient(76 + 3 * 14 + 6, 42 + 6);  // yellow
    ClickClient(380, 40);                  // width 20
    ClickButton(IDC_HIGHLIGHTER);
    Drag({toolbar.left - 40, toolbar.bottom + 120}, {toolbar.right - 60, toolbar.bottom + 60});
    ClickClient(76 + 2 * 14 + 6, 42 + 6);  // red
    ClickClient(328, 40);                  // width 10
    ClickButton(IDC_LINE);
    const int y = toolbar.top + 45;
    Drag({toolbar.left - 150, y}, {toolbar.right - 100, y});
    ClickButton(IDC_ELLIPSE);
    Drag({toolbar.left - 120, toolbar.bottom + 20}, {toolbar.left + 180, toolbar.bottom + 180});

    EXPECT_EQ(kRed, PixelAt({toolbar.left - 60, y})) << "the line beside the toolbar";
    EXPECT_NE(kRed, PixelAt({toolbar.left + 200, y})) << "the toolbar covers the line";
    const RECT around = {toolbar.left - 180, toolbar.top - 20, ScreenRect().right, toolbar.bottom + 200};
    ScreenCapture(around).Save("toolbar_over_drawing");
}

TEST_F(ToolbarEndToEnd, DragsByAGripLineButNotByAColourCell)
{
    const RECT before = ToolbarRect();
    const POINT grip = ControlCentre(IDC_GRIP_LINE_2);
    Drag(grip, {grip.x - 150, grip.y + 60});
    const RECT moved = ToolbarRect();
    EXPECT_EQ(before.left - 150, moved.left);
    EXPECT_EQ(before.top + 60, moved.top);

    const POINT cell = Client(76 + 6, 28 + 6);
    Drag(cell, {cell.x + 100, cell.y + 100});
    const RECT after = ToolbarRect();
    EXPECT_EQ(moved.left, after.left);
    EXPECT_EQ(moved.top, after.top);
}

TEST_F(ToolbarEndToEnd, MinimisedToolbarKeepsTheStrokesAndDrawingGoesOn)
{
    ClickButton(IDC_FILLED_RECTANGLE);
    Drag({200, 200}, {300, 300});
    ClickButton(IDC_MINIMIZE);
    EXPECT_TRUE(::IsIconic(m_hToolbar));
    EXPECT_EQ(kBlue, PixelAt({250, 250}));
    Drag({400, 200}, {500, 300});
    EXPECT_EQ(kBlue, PixelAt({450, 250}));
}

void PressKey(WORD key)
{
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = key;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof(INPUT));
}

TEST_F(ToolbarEndToEnd, TabMovesOnlyAmongTheDrawingTools)
{
    mouseinput::LeftClick(ControlCentre(IDC_GRIP_LINE_2));  // activates the toolbar
    Settle();
    const DWORD thread = ::GetWindowThreadProcessId(m_hToolbar, nullptr);
    std::vector<int> visited;
    for (int i = 0; i < 11; ++i) {
        PressKey(VK_TAB);
        Settle();
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        ::GetGUIThreadInfo(thread, &info);
        visited.push_back(::GetDlgCtrlID(info.hwndFocus));
    }
    const std::vector<int> expected = {IDC_LINE,          IDC_FILLED_RECTANGLE, IDC_RECTANGLE,  IDC_ELLIPSE,
                                       IDC_ERASER,        IDC_FILLED_ELLIPSE,   IDC_ARROW_TOOL, IDC_TEXT_TOOL,
                                       IDC_VANISHING_INK, IDC_HIGHLIGHTER,      IDC_LINE};
    EXPECT_EQ(expected, visited);
}

// The pixels of `color` in `area` of the screen.
int CountColor(const RECT& area, COLORREF color)
{
    const ScreenCapture screen(area);
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += screen.Pixel(x, y) == color;
    return count;
}

// The control of `toolbar` that has the keyboard focus.
int FocusedControl(HWND toolbar)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(toolbar, nullptr), &info);
    return ::GetDlgCtrlID(info.hwndFocus);
}

// After a text box has closed the toolbar has the keyboard, and Enter is
// its default button's key: a second Enter after the text, or any key
// typed at the toolbar, must neither end the program nor take the ink.
TEST_F(ToolbarEndToEnd, KeysTypedAtTheToolbarEndNothingAndLeaveTheInk)
{
    const RECT textArea{180, 280, 420, 360};
    ClickButton(IDC_TEXT_TOOL);
    mouseinput::LeftClick({200, 300});
    Settle();
    for (WORD key : std::initializer_list<WORD>{'A', 'B', VK_RETURN})
        keyinput::Chord({key});
    mouseinput::MoveTo(kRestingPoint);
    Settle();
    const int ink = CountColor(textArea, kBlue);
    ASSERT_GT(ink, 40) << "the text is ink";
    ASSERT_EQ(m_hToolbar, ::GetForegroundWindow()) << "the toolbar has the keyboard again";

    keyinput::Chord({VK_RETURN});
    Settle();
    ASSERT_FALSE(m_marker.Ended()) << "a second Enter, drawing on";
    EXPECT_EQ(ink, CountColor(textArea, kBlue));
    EXPECT_TRUE(IsToolChecked(m_hToolbar, IDC_TEXT_TOOL));

    keyinput::Chord({VK_CONTROL, VK_MENU, 'D'});
    ASSERT_TRUE(WaitUntil([&] { return IsToolChecked(m_hToolbar, IDC_RELEASE); }));
    keyinput::Chord({VK_RETURN});
    Settle();
    ASSERT_FALSE(m_marker.Ended()) << "Enter, drawing off";

    // The arrows take the focus to every button, Clear and close included:
    // Enter and Space on each (Space chooses a tool, as a click would).
    std::vector<int> visited;
    for (int step = 0; step < 16; ++step) {
        keyinput::Chord({VK_RIGHT});
        Settle();
        const int focused = FocusedControl(m_hToolbar);
        visited.push_back(focused);
        for (WORD key : {VK_RETURN, VK_SPACE})
            keyinput::Chord({key});
        Settle();
        ASSERT_FALSE(m_marker.Ended()) << "Enter and Space on control " << focused;
        EXPECT_EQ(ink, CountColor(textArea, kBlue)) << "Enter and Space on control " << focused;
    }
    for (int id : {IDC_CLEAR, IDC_MINIMIZE, IDCANCEL})
        EXPECT_NE(visited.end(), std::find(visited.begin(), visited.end(), id)) << "the focus reached " << id;
    EXPECT_FALSE(::IsIconic(m_hToolbar));

    // Alt and F10 alone open the menu bar of a window that has one: the
    // toolbar has none, and the next click on a tool button chooses it.
    for (WORD key : {VK_MENU, VK_F10}) {
        keyinput::Chord({key});
        Settle();
        const int tool = IsToolChecked(m_hToolbar, IDC_LINE) ? IDC_ELLIPSE : IDC_LINE;
        mouseinput::LeftClick(ControlCentre(tool));
        mouseinput::MoveTo(kRestingPoint);
        Settle();
        EXPECT_TRUE(IsToolChecked(m_hToolbar, tool)) << "after key " << key;
    }
    ASSERT_FALSE(m_marker.Ended());
}

// A right press outside the toolbar released over it is a right click
// outside: drawing off, and no menu.
TEST_F(ToolbarEndToEnd, RightPressOutsideReleasedOverTheToolbarTurnsDrawingOffAndOpensNoMenu)
{
    ClickButton(IDC_LINE);
    const POINT onPreview = Client(30, 41);
    mouseinput::RightDown({600, 600});
    mouseinput::MoveTo(onPreview);
    mouseinput::RightUp(onPreview);
    mouseinput::MoveTo(kRestingPoint);
    Settle();
    EXPECT_TRUE(WaitUntil([&] { return IsToolChecked(m_hToolbar, IDC_RELEASE); }));
    EXPECT_EQ(nullptr, ShownMenu(m_marker.Windows().processId));

    mouseinput::LeftClick(ControlCentre(IDC_RECTANGLE));
    Settle();
    EXPECT_TRUE(IsToolChecked(m_hToolbar, IDC_RECTANGLE)) << "the next click on a tool button chooses it";
}

// With a drawing tool active, however the menu is opened and closed: while
// it is open every key is its own (Escape closes it and changes nothing
// else, Down and Enter choose the first item, "Smooth ink"), and the first
// click on a tool button afterwards chooses that tool.
TEST_F(ToolbarEndToEnd, TheMenuTakesTheKeysWhileDrawingAndTheNextClickChoosesATool)
{
    struct Case {
        const char* name;
        std::vector<std::vector<WORD>> open;   // key chords; none: a right click
        std::vector<std::vector<WORD>> close;  // none: a click elsewhere
        bool chooses;
    };
    const Case cases[] = {
        {"right click, Escape", {}, {{VK_ESCAPE}}, false},
        {"Shift+F10, Escape", {{VK_SHIFT, VK_F10}}, {{VK_ESCAPE}}, false},
        {"menu key, Escape", {{VK_APPS}}, {{VK_ESCAPE}}, false},
        {"right click, Down and Enter", {}, {{VK_DOWN}, {VK_RETURN}}, true},
        {"right click, a click elsewhere", {}, {}, false},
    };
    const int tools[] = {IDC_LINE, IDC_RECTANGLE};
    int tool = 0;
    ClickButton(tools[tool]);
    for (const Case& c : cases) {
        const std::optional<DWORD> smoothBefore = StoredSmoothInk();
        if (c.open.empty())
            mouseinput::RightClick(ControlCentre(IDC_GRIP_LINE_2));
        for (const std::vector<WORD>& chord : c.open)
            keyinput::Chord(chord);
        ASSERT_TRUE(WaitUntil([&] { return ShownMenu(m_marker.Windows().processId) != nullptr; })) << c.name;
        for (const std::vector<WORD>& chord : c.close)
            keyinput::Chord(chord);
        if (c.close.empty())
            mouseinput::LeftClick({600, 600});
        EXPECT_TRUE(WaitUntil([&] { return ShownMenu(m_marker.Windows().processId) == nullptr; })) << c.name;
        Settle();
        ASSERT_FALSE(m_marker.Ended()) << c.name;
        EXPECT_TRUE(IsToolChecked(m_hToolbar, tools[tool])) << c.name << ": the tool stays chosen";
        if (c.chooses)
            EXPECT_TRUE(WaitUntil([&] { return StoredSmoothInk() == 1u; })) << c.name;
        else
            EXPECT_EQ(smoothBefore, StoredSmoothInk()) << c.name;

        tool = 1 - tool;
        mouseinput::LeftClick(ControlCentre(tools[tool]));
        mouseinput::MoveTo(kRestingPoint);
        Settle();
        EXPECT_TRUE(IsToolChecked(m_hToolbar, tools[tool])) << c.name << ": the next click chooses a tool";
    }
    EXPECT_EQ(0, CountColor(RECT{560, 560, 640, 640}, kBlue)) << "the click that closed a menu drew nothing";
}

// How the program is ended.
struct Ending {
    const char* name;
    void (*end)(HWND toolbar, POINT closeButton, POINT grip);
};

void PressEscape(HWND, POINT, POINT grip)
{
    mouseinput::LeftClick(grip);  // make the toolbar the active window
    PressKey(VK_ESCAPE);
}

TEST(ToolbarEnding, EachWayEndsTheProgramAndItsHook)
{
    const Ending endings[] = {
        {"close button", [](HWND, POINT close, POINT) { mouseinput::LeftClick(close); }},
        {"Escape", PressEscape},
        {"close request", [](HWND toolbar, POINT, POINT) { ::PostMessageA(toolbar, WM_CLOSE, 0, 0); }},
    };
    for (const Ending& ending : endings) {
        MarkerProcess marker;
        HWND toolbar = marker.WaitForToolbar();
        ASSERT_NE(nullptr, toolbar) << ending.name;
        RECT close, grip;
        ::GetWindowRect(::GetDlgItem(toolbar, IDCANCEL), &close);
        ::GetWindowRect(::GetDlgItem(toolbar, IDC_GRIP_LINE_2), &grip);
        ending.end(toolbar, {(close.left + close.right) / 2, (close.top + close.bottom) / 2},
                   {(grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2});
        EXPECT_TRUE(marker.WaitForExit()) << ending.name;
        EXPECT_FALSE(::IsWindow(toolbar)) << ending.name;
    }
}

}  // namespace
