// The spotlight and the shown clicks on the real lumbra.exe as users see
// them: Wine outside its virtual desktop with a compositing manager (the
// "compositing" session of scripts/lib/session.sh), where per-pixel alpha
// is blended, over a plain window of another program that counts the
// clicks it gets. The spotlight dims all but the circle around the pointer
// by 60 %, changes its radius with Ctrl+Shift+wheel, takes no click and
// leaves strokes as they are; a shown click is a ring at its place at once,
// gone within half a second, and the click itself reaches the window below.
#include "res/toolbar/toolbar_ids.h"
#include "tests/clicktarget.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr COLORREF kBackground = RGB(200, 150, 100);
constexpr POINT kRestingPoint{640, 790};
constexpr int kRadius = 150;  // the default, at 96 DPI
constexpr double kDimmedTo = 0.4;

void WriteSetting(const wchar_t* name, DWORD value)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Kelvo\\Screen marker", name, REG_DWORD, &value,
                      sizeof(value));
}

std::optional<DWORD> ReadSetting(const wchar_t* name)
{
    DWORD value = 0, size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Kelvo\\Screen marker", name, RRF_RT_REG_DWORD, nullptr,
                       &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool Within(COLORREF got, COLORREF expected, int levels)
{
    return std::abs(GetRValue(got) - GetRValue(expected)) <= levels &&
           std::abs(GetGValue(got) - GetGValue(expected)) <= levels &&
           std::abs(GetBValue(got) - GetBValue(expected)) <= levels;
}

COLORREF Dimmed(COLORREF color)
{
    return RGB(std::lround(GetRValue(color) * kDimmedTo), std::lround(GetGValue(color) * kDimmedTo),
               std::lround(GetBValue(color) * kDimmedTo));
}

class ViewsEndToEnd : public testing::Test {
protected:
    // The marker, with shown clicks on or off.
    void Start(bool showClicks)
    {
        ForgetMarkerSettings();
        WriteSetting(L"ShowClicks", showClicks ? 1 : 0);
        m_marker = std::make_unique<MarkerProcess>(MarkerProcess::Settings::KeptFromLastRun);
        m_hToolbar = m_marker->WaitForToolbar();
        ASSERT_NE(nullptr, m_hToolbar);
        SettleMarker(m_hToolbar);
    }
    void Settle()
    {
        SettleMarker(m_hToolbar);
        PumpMessages();
    }
    void Keys(const std::vector<WORD>& keys)
    {
        keyinput::Chord(keys);
        Settle();
    }
    RECT Toolbar() const
    {
        RECT rc;
        ::GetWindowRect(m_hToolbar, &rc);
        return rc;
    }
    void PickTool(int id)
    {
        RECT button;
        ::GetWindowRect(::GetDlgItem(m_hToolbar, id), &button);
        const POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        for (int attempt = 0; attempt < 5 && !IsToolChecked(m_hToolbar, id); ++attempt) {
            mouseinput::MoveTo(centre);
            Settle();
            mouseinput::LeftClick(centre);
            Settle();
        }
    }
    void Drag(POINT from, POINT to)
    {
        mouseinput::MoveTo(from);
        Settle();
        mouseinput::LeftDrag(from, to, 4);
        Settle();
    }

    struct CircleCheck {
        int lit = 0, litWrong = 0, dimmed = 0, dimmedWrong = 0;
    };
    // Around `centre`: exact inside `radius` (less the smoothed rim),
    // dimmed outside it, the toolbar left out.
    CircleCheck CheckCircle(const ScreenCapture& screen, POINT centre, int radius)
    {
        const RECT toolbar = Toolbar();
        CircleCheck check;
        const RECT& area = screen.Area();
        for (int y = area.top; y < area.bottom; y += 3)
            for (int x = area.left; x < area.right; x += 3) {
                if (::PtInRect(&toolbar, POINT{x, y}))
                    continue;
                const double distance = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
                if (distance < radius - 2) {
                    ++check.lit;
                    check.litWrong += screen.Pixel(x, y) != kBackground;
                } else if (distance > radius + 2) {
                    ++check.dimmed;
                    check.dimmedWrong += !Within(screen.Pixel(x, y), Dimmed(kBackground), 2);
                }
            }
        return check;
    }

    ClickTarget m_below{ScreenRect(), kBackground};
    std::unique_ptr<MarkerProcess> m_marker;
    HWND m_hToolbar = nullptr;
};

TEST_F(ViewsEndToEnd, SpotlightDimsAllButTheCircleAndTakesNothing)
{
    Start(false);
    const POINT centre{400, 450};
    mouseinput::MoveTo(centre);
    Keys({VK_CONTROL, VK_MENU, 'L'});
    ScreenCapture screen = SteadyScreen(ScreenRect());
    screen.Save("spotlight");
    CircleCheck check = CheckCircle(screen, centre, kRadius);
    EXPECT_GT(check.lit, 5000);
    EXPECT_GT(check.dimmed, 50000);
    EXPECT_EQ(0, check.litWrong) << "the circle shows the screen exactly";
    EXPECT_EQ(0, check.dimmedWrong) << "outside it 60 % black over the desktop";

    // Ctrl+Shift+wheel widens it by one step, remembered.
    {
        keyinput::HeldKey ctrl(VK_CONTROL);
        keyinput::HeldKey shift(VK_SHIFT);
        INPUT wheel{};
        wheel.type = INPUT_MOUSE;
        wheel.mi.mouseData = static_cast<DWORD>(WHEEL_DELTA);
        wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
        ::SendInput(1, &wheel, sizeof(wheel));
        Settle();
    }
    check = CheckCircle(SteadyScreen(ScreenRect()), centre, kRadius + 15);
    EXPECT_EQ(0, check.litWrong + check.dimmedWrong) << "the radius is 165";
    EXPECT_EQ(std::optional<DWORD>(165), ReadSetting(L"SpotlightRadius"));

    // In release mode clicks reach the window below.
    ClickTarget::s_nLeftDowns = 0;
    mouseinput::LeftClick({700, 300});
    Settle();
    EXPECT_EQ(1, ClickTarget::s_nLeftDowns);

    // A stroke drawn with the spotlight on is the stroke drawn without it.
    PickTool(IDC_LINE);
    Drag({300, 600}, {500, 610});
    Keys({VK_CONTROL, VK_MENU, 'L'});  // off
    Drag({300, 680}, {500, 690});
    mouseinput::MoveTo(kRestingPoint);
    const ScreenCapture withSpotlight = SteadyScreen(RECT{280, 580, 520, 630});
    const ScreenCapture without = SteadyScreen(RECT{280, 660, 520, 710});
    EXPECT_TRUE(withSpotlight.SamePixels(without));
    withSpotlight.Save("spotlight-stroke");
}

// Where a ring of `color` shows around `at`: pixels near the colour, far
// from the background.
int RingPixels(const ScreenCapture& screen, bool right)
{
    int count = 0;
    const RECT& area = screen.Area();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF pixel = screen.Pixel(x, y);
            const bool orange = GetRValue(pixel) > 220 && GetBValue(pixel) < 90;
            const bool blue = GetBValue(pixel) > 200 && GetRValue(pixel) < 100;
            count += right ? blue : orange;
        }
    return count;
}

TEST_F(ViewsEndToEnd, ShownClicksAreRingsThatGoAndLetTheClickThrough)
{
    Start(true);
    struct Case {
        POINT at;
        bool right;
    } cases[] = {{{300, 300}, false}, {{700, 400}, true}};
    for (const Case& c : cases) {
        const RECT around{c.at.x - 60, c.at.y - 60, c.at.x + 60, c.at.y + 60};
        ClickTarget::s_nLeftDowns = 0;
        ClickTarget::s_nRightMessages = 0;
        mouseinput::MoveTo(c.at);
        Settle();
        // The press where the pointer is, timed from when it was sent.
        INPUT press{};
        press.type = INPUT_MOUSE;
        press.mi.dwFlags = c.right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
        ::SendInput(1, &press, sizeof(press));
        const DWORD pressed = ::GetTickCount();
        bool shown = false;
        DWORD seenAfter = 0;
        while (!shown && ::GetTickCount() - pressed < 300) {
            const ScreenCapture screen(around);
            shown = RingPixels(screen, c.right) > 10;
            seenAfter = ::GetTickCount() - pressed;
            if (shown)
                screen.Save(std::string("ring-") + (c.right ? "right" : "left"));
        }
        press.mi.dwFlags = c.right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
        ::SendInput(1, &press, sizeof(press));
        EXPECT_TRUE(shown) << (c.right ? "right" : "left");
        // At once: 50 ms on an idle machine (the press through Wine's
        // server and the hook, the ring's window, the compositor's frame);
        // the bound leaves room for the load of a full test run.
        EXPECT_LE(seenAfter, 100u) << "the ring shows at once";
        std::printf("%s ring seen %lu ms after the press\n", c.right ? "right" : "left", seenAfter);
        ::Sleep(500 - std::min<DWORD>(500, ::GetTickCount() - pressed));
        PumpMessages();
        const ScreenCapture after = SteadyScreen(around);
        EXPECT_EQ(0, RingPixels(after, c.right)) << "nothing left after 500 ms";
        int background = 0;
        for (int y = around.top; y < around.bottom; ++y)
            for (int x = around.left; x < around.right; ++x)
                background += after.Pixel(x, y) == kBackground;
        EXPECT_EQ(120 * 120, background);
        if (c.right)
            EXPECT_EQ(2, ClickTarget::s_nRightMessages) << "the right click reached the window below";
        else
            EXPECT_EQ(1, ClickTarget::s_nLeftDowns) << "the left click reached the window below";
    }
}

}  // namespace
