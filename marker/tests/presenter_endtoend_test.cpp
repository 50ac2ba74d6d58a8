// The presenter's tools on the real lumbra.exe, driven with SendInput and
// read back from the screen: the arrow, Shift and Ctrl+wheel while drawing,
// typed text (Latin and Chinese), vanishing ink and the boards. A window of
// this test program lies under the drawing area to show where clicks go,
// and another one, beside it, holds the keyboard before a text box opens.
#include "res/toolbar/toolbar_ids.h"
#include "tests/clicktarget.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
// The part of the screen the tests draw in, with the click target under it.
constexpr RECT kArea{150, 230, 700, 470};
// Below kArea, which ends at y = 470, and below the KeyTarget window, which ends at 660, so the
// parked pointer is in no capture of the area.
constexpr POINT kRestingPoint{640, 760};

// A plain window that counts the characters typed into it: the program
// that has the keyboard while the marker is used.
class KeyTarget {
public:
    KeyTarget()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &KeyTarget::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"LumbraKeyTarget";
        ::RegisterClassW(&wc);
        // Lies to the right of and below kArea (900 against 700, 560 against 470), so it does not
        // show in captures of the area.
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 900, 560,
                                   200, 100, nullptr, nullptr, wc.hInstance, nullptr);
        s_nChars = 0;
    }
    ~KeyTarget() { ::DestroyWindow(m_hWnd); }
    KeyTarget(const KeyTarget&) = delete;
    KeyTarget& operator=(const KeyTarget&) = delete;

    bool TakeKeyboard()
    {
        ::SetForegroundWindow(m_hWnd);
        return WaitUntil([&] { return ::GetForegroundWindow() == m_hWnd; });
    }
    HWND GetSafeHwnd() const { return m_hWnd; }

    static inline int s_nChars = 0;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_CHAR)
            ++s_nChars;
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    HWND m_hWnd;
};

// Each UTF-16 unit becomes a key press and a release that carry the character itself, so the
// result does not depend on the keyboard layout: "abc" gives six inputs. They go out in one
// SendInput call, which keeps other input from falling between them.
void TypeUnicode(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        for (DWORD up : {0ul, static_cast<unsigned long>(KEYEVENTF_KEYUP)}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The event has no position of its own: it acts where the pointer is, so move there first.
// Negative notches turn the wheel back, as the DWORD keeps the signed bits.
void TurnWheel(int notches)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    ::SendInput(1, &input, sizeof(input));
    ::Sleep(20);
}

// Walks the area of `a` and reads `b` at the same screen positions, so `b` must cover at least
// that area.
int DifferentPixels(const ScreenCapture& a, const ScreenCapture& b)
{
    const RECT& area = a.Area();
    int different = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            different += a.Pixel(x, y) != b.Pixel(x, y);
    return different;
}

// The bounding box of the pixels of `color`, and how many there are.
struct Found {
    // Starts inside out, so the first pixel found sets all four sides. With no pixel found it
    // stays so, and a test such as right > 300 is false.
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    int count = 0;
};
Found FindColor(const ScreenCapture& screen, COLORREF color)
{
    Found found;
    const RECT& area = screen.Area();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (screen.Pixel(x, y) == color) {
                ++found.count;
                // Right and bottom are one past the last pixel: a single one at (5, 7) gives 5, 7,
                // 6, 8, so right - left is the width.
                found.box =
                    RECT{std::min<LONG>(found.box.left, x), std::min<LONG>(found.box.top, y),
                         std::max<LONG>(found.box.right, x + 1), std::max<LONG>(found.box.bottom, y + 1)};
            }
    return found;
}

int ColorInColumn(const ScreenCapture& screen, int x, COLORREF color)
{
    int count = 0;
    for (int y = screen.Area().top; y < screen.Area().bottom; ++y)
        count += screen.Pixel(x, y) == color;
    return count;
}

// Each test runs a fresh marker over a click target and compares the screen with a capture taken
// before anything is drawn. The helpers send real input, then settle the marker with the pointer
// parked off the area. ShotWhen polls until the expected picture is there, so slow painting delays
// a test, up to the time limit, rather than failing it.
class PresenterEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_marker.Started());
        ASSERT_NE(nullptr, m_hToolbar);
        Settle();
        m_target.Repaint();
        Settle();
        // Taken with the marker already running, so that comparisons with it show only what the
        // tests add.
        m_desktop = std::make_unique<ScreenCapture>(kArea);
    }
    void Settle()
    {
        mouseinput::MoveTo(kRestingPoint);
        SettleMarker(m_hToolbar);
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
        // For buttons that stay checked. The result is not looked at: if the button never becomes
        // checked, the method goes on after the wait, and the test's later expectations have to
        // show it.
        WaitUntil([&] { return IsToolChecked(m_hToolbar, id); });
        Settle();
    }
    void Drag(POINT from, POINT to)
    {
        mouseinput::LeftDrag(from, to, 6);
        Settle();
    }
    // The area as it shows once `done` holds (or after 20 seconds).
    ScreenCapture ShotWhen(const std::function<bool(const ScreenCapture&)>& done)
    {
        std::unique_ptr<ScreenCapture> shot;
        // The capture that satisfied `done` is the one returned, not a later one. After a timeout
        // it is the last try, so the caller's expectations still judge a real picture. `done` runs
        // at least once, so `shot` is set.
        WaitUntil([&] {
            shot = std::make_unique<ScreenCapture>(kArea);
            return done(*shot);
        });
        return *shot;
    }
    bool ShowsTheDesktop(const ScreenCapture& shot) const { return DifferentPixels(*m_desktop, shot) == 0; }

    // The order matters: the toolbar handle is found through m_marker, so it must be declared
    // after it. Destruction runs backwards, so the marker is ended while the target window still
    // exists.
    ClickTarget m_target{kArea};
    MarkerProcess m_marker;
    HWND m_hToolbar = m_marker.WaitForToolbar();
    std::unique_ptr<ScreenCapture> m_desktop;
};

// The pen starts blue, 10 pixels: the head is 4 * 10 + 8 = 48 long.
TEST_F(PresenterEndToEnd, ArrowHasItsHeadAtTheReleaseEndInThePenColour)
{
    ClickButton(IDC_ARROW_TOOL);
    Drag({200, 350}, {600, 350});
    const ScreenCapture shot = ShotWhen([](const ScreenCapture& s) { return s.Pixel(596, 350) == kBlue; });
    shot.Save("presenter-arrow");
    int widest = 0;
    for (int x = 190; x < 620; ++x)
        if (ColorInColumn(shot, x, kBlue) > ColorInColumn(shot, widest, kBlue))
            widest = x;
    // The line ends at x = 600 and the head is 48 long, so its base is at 552. With sides at 27
    // degrees it is 2 * 48 * tan(27) = 48.9 high there, hence the 49 in the next check.
    EXPECT_NEAR(600 - 48, widest, 3) << "the head's base";
    EXPECT_NEAR(49, ColorInColumn(shot, widest, kBlue), 4) << "the head's sides at 27 degrees";
    EXPECT_EQ(10, ColorInColumn(shot, 300, kBlue)) << "the line, as wide as the pen";
    EXPECT_EQ(0, ColorInColumn(shot, 190, kBlue)) << "no head at the press end";
    EXPECT_EQ(0, ColorInColumn(shot, 610, kBlue));
}

TEST_F(PresenterEndToEnd, ShiftKeepsALineLevelAndCtrlWheelStepsTheWidth)
{
    ClickButton(IDC_LINE);
    {
        // The plain LeftDrag, not Drag, so that Settle moves the pointer only after the block
        // holding Shift has ended.
        const keyinput::HeldKey shift(VK_SHIFT);
        mouseinput::LeftDrag({200, 300}, {600, 318}, 6);
    }
    Settle();
    const ScreenCapture level = ShotWhen([](const ScreenCapture& s) { return s.Pixel(590, 300) == kBlue; });
    level.Save("presenter-shift-line");
    for (int x : {210, 400, 590}) {
        // The drag ends 18 pixels lower, yet the line must stay at y = 300: ten blue pixels with
        // both 295 and 304 among them are the rows of a 10-pixel pen centred there.
        EXPECT_EQ(10, ColorInColumn(level, x, kBlue)) << x;
        EXPECT_EQ(kBlue, level.Pixel(x, 295)) << x;
        EXPECT_EQ(kBlue, level.Pixel(x, 304)) << x;
    }

    // Two notches up: 10 -> 16 -> 20, shown by the toolbar's preview and drawn.
    RECT preview{6, 28, 55, 55};
    ::MapWindowPoints(m_hToolbar, nullptr, reinterpret_cast<POINT*>(&preview), 2);
    const int before = FindColor(ScreenCapture(preview), kBlue).count;
    mouseinput::MoveTo({400, 420});
    {
        const keyinput::HeldKey ctrl(VK_CONTROL);
        TurnWheel(1);
        TurnWheel(1);
    }
    Settle();
    const int after = FindColor(ScreenCapture(preview), kBlue).count;
    EXPECT_GT(after, before * 3 / 2) << "the preview shows the wider pen";
    Drag({200, 420}, {600, 420});
    const ScreenCapture wide = ShotWhen([](const ScreenCapture& s) { return s.Pixel(590, 420) == kBlue; });
    // Column 400 also crosses the first line: 30 blue pixels less the 10 in `level` leave the 20
    // of the new one.
    EXPECT_EQ(20, ColorInColumn(wide, 400, kBlue) - ColorInColumn(level, 400, kBlue));
}

TEST_F(PresenterEndToEnd, TypedTextIsInkAndTheKeysGoToTheBoxOnly)
{
    KeyTarget keys;
    ClickButton(IDC_TEXT_TOOL);
    // Done after the click on the toolbar, so that this window has the keyboard when the box opens
    // and is the one it must go back to.
    ASSERT_TRUE(keys.TakeKeyboard());

    // Escape drops the box and its text.
    mouseinput::LeftClick({220, 260});
    Settle();
    TypeUnicode(L"abc");
    Settle();
    EXPECT_FALSE(ShowsTheDesktop(ScreenCapture(kArea))) << "the box shows";
    Keys({VK_ESCAPE});
    EXPECT_TRUE(ShowsTheDesktop(ShotWhen([&](const ScreenCapture& s) { return ShowsTheDesktop(s); })));
    EXPECT_EQ(keys.GetSafeHwnd(), ::GetForegroundWindow()) << "the keyboard went back";

    // Latin and Chinese letters, in the pen colour, 32 pixels high for the
    // 10-pixel pen; Enter makes them ink.
    mouseinput::LeftClick({220, 300});
    Settle();
    TypeUnicode(L"Hig\u4E2D\u6587");
    Settle();
    const ScreenCapture typing =
        ShotWhen([](const ScreenCapture& s) { return FindColor(s, kBlue).box.right > 300; });
    typing.Save("presenter-text-typing");
    const Found typed = FindColor(typing, kBlue);
    EXPECT_NEAR(32, typed.box.bottom - typed.box.top, 32 * 0.2) << "from the top of H to the foot of g";
    EXPECT_GT(typed.box.right - typed.box.left, 100) << "five letters, two of them Chinese";
    EXPECT_EQ(0, KeyTarget::s_nChars) << "no key reached the window that had the keyboard";
    Keys({VK_RETURN});
    // The text is blue before and after Enter, so its colour cannot tell when the box has closed.
    // The pixel just up and left of the click point is watched instead: it must show the desktop
    // again.
    const ScreenCapture committed =
        ShotWhen([&](const ScreenCapture& s) { return s.Pixel(219, 299) == m_desktop->Pixel(219, 299); });
    committed.Save("presenter-text-committed");
    const Found ink = FindColor(committed, kBlue);
    EXPECT_NEAR(typed.count, ink.count, typed.count / 6) << "the ink is the text as typed";
    EXPECT_NEAR(typed.box.left, ink.box.left, 2);
    EXPECT_NEAR(typed.box.top, ink.box.top, 2);
    EXPECT_EQ(keys.GetSafeHwnd(), ::GetForegroundWindow());

    // Once the box is closed the keys are as before: Ctrl+Z undoes the text.
    Keys({VK_CONTROL, 'Z'});
    EXPECT_TRUE(ShowsTheDesktop(ShotWhen([&](const ScreenCapture& s) { return ShowsTheDesktop(s); })));
}

TEST_F(PresenterEndToEnd, VanishingInkGoesAwayByItselfAndLeavesTheDrawingExact)
{
    ClickButton(IDC_HIGHLIGHTER);
    Drag({200, 300}, {600, 300});
    const ScreenCapture drawn = ShotWhen([](const ScreenCapture& s) { return s.Pixel(590, 300) == kBlue; });

    ClickButton(IDC_VANISHING_INK);
    // Not Drag: its Settle would use up time in which the stroke may vanish before it is captured.
    // The stroke crosses the highlighter's at (400, 300), so its going must bring back ink there,
    // not just desktop.
    mouseinput::LeftDrag({400, 250}, {400, 450}, 6);
    const DWORD released = ::GetTickCount();
    mouseinput::MoveTo(kRestingPoint);
    const ScreenCapture vanishing =
        ShotWhen([](const ScreenCapture& s) { return s.Pixel(400, 440) == kBlue; });
    vanishing.Save("presenter-vanishing");
    EXPECT_NE(0, DifferentPixels(drawn, vanishing));
    const ScreenCapture after =
        ShotWhen([&](const ScreenCapture& s) { return DifferentPixels(drawn, s) == 0; });
    after.Save("presenter-vanished");
    EXPECT_EQ(0, DifferentPixels(drawn, after)) << "what it covered shows exactly";
    // Unsigned subtraction stays right when the tick count wraps. The 3000 ms also take in the
    // captures and both saved files.
    EXPECT_LT(::GetTickCount() - released, 3000u);

    // Undo takes back the highlighter stroke, never the vanished one.
    Keys({VK_CONTROL, 'Z'});
    // Had the vanished stroke stayed in the undo list, this one undo would have gone to it and
    // left the highlighter's on screen.
    EXPECT_TRUE(ShowsTheDesktop(ShotWhen([&](const ScreenCapture& s) { return ShowsTheDesktop(s); })));
    Keys({VK_CONTROL, 'Y'});
    EXPECT_EQ(0, DifferentPixels(drawn, ShotWhen([&](const ScreenCapture& s) {
                                     return DifferentPixels(drawn, s) == 0;
                                 })));
}

TEST_F(PresenterEndToEnd, BoardCoversTheDesktopUnderTheInkAndTakesTheClicks)
{
    ClickButton(IDC_FILLED_RECTANGLE);
    Drag({300, 300}, {400, 400});
    const ScreenCapture drawn = ShotWhen([](const ScreenCapture& s) { return s.Pixel(390, 390) == kBlue; });
    for (const auto& board : {std::make_pair<WORD, COLORREF>('W', RGB(255, 255, 255)),
                              std::make_pair<WORD, COLORREF>('K', RGB(0, 0, 0))}) {
        Keys({VK_CONTROL, VK_MENU, board.first});
        // (200, 250) is outside the inked square of 300 to 400, so it takes the board's colour.
        const ScreenCapture shown =
            ShotWhen([&](const ScreenCapture& s) { return s.Pixel(200, 250) == board.second; });
        shown.Save(std::string("presenter-board-") + static_cast<char>(board.first));
        EXPECT_EQ(kBlue, shown.Pixel(350, 350)) << "the ink over the board";
        EXPECT_EQ(board.second, shown.Pixel(650, 450));
        EXPECT_EQ(board.second, ScreenCapture({20, 700, 21, 701}).Pixel(20, 700)) << "the whole screen";

        // In release mode a click on the board reaches nothing below it.
        Keys({VK_ESCAPE});
        ClickTarget::s_nLeftDowns = 0;
        // The point is over the click target and away from the ink. Settle then pumps this
        // program's messages, so that a click that got through would be counted before the check.
        mouseinput::LeftClick({600, 260});
        Settle();
        EXPECT_EQ(0, ClickTarget::s_nLeftDowns);
        Keys({VK_CONTROL, VK_MENU, board.first});
        EXPECT_EQ(0, DifferentPixels(drawn, ShotWhen([&](const ScreenCapture& s) {
                                         return DifferentPixels(drawn, s) == 0;
                                     })))
            << "the desktop and the ink as before";
        Keys({VK_CONTROL, VK_MENU, 'D'});
    }
}

}  // namespace
