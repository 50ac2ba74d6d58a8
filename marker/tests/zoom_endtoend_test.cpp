// The zoom on the real lumbra.exe, driven with SendInput and read back from
// the screen: over a window of fixed blocks (and a stroke drawn before),
// every pixel of the magnified screen is the picture's pixel at its mapped
// point, at 2x and 4x, with the pointer in the middle and at each corner;
// the wheel and the arrow keys step the magnification; a stroke drawn in
// the zoom shows there; and once the zoom is left the screen and the
// drawing's history are exactly as before.
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr int kBlock = 32;
constexpr POINT kRestingPoint{640, 760};
// The smoothing's tolerance: a pixel is compared only where the picture is
// one colour within kEvenReach pixels of its mapped point (away from the
// edges of blocks and strokes, which smoothing blends, and from the
// rounding of where the magnified picture begins), and then within
// kTolerance levels per channel.
constexpr int kTolerance = 2;
constexpr int kEvenReach = 2;

// The blocks of the window under everything: no two neighbours alike,
// none blue (the pen) and none the canvas's key colour.
COLORREF PatternAt(int x, int y)
{
    const int bx = x / kBlock;
    const int by = y / kBlock;
    return RGB(40 + (bx * 53) % 160, 30 + (by * 71) % 200, 60 + ((bx + by) * 37) % 150);
}

// A window of the fixed blocks over the whole screen.
class PatternWindow {
public:
    PatternWindow()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PatternWindow::Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "LumbraZoomPattern";
        ::RegisterClassA(&wc);
        const RECT screen = ScreenRect();
        m_hWnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP,
                                   screen.left, screen.top, screen.right - screen.left,
                                   screen.bottom - screen.top, nullptr, nullptr, wc.hInstance, nullptr);
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(m_hWnd);
    }
    ~PatternWindow() { ::DestroyWindow(m_hWnd); }
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_MOUSEACTIVATE)
            return MA_NOACTIVATE;
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hWnd, &ps);
            for (int y = 0; y < ps.rcPaint.bottom; y += kBlock)
                for (int x = 0; x < ps.rcPaint.right; x += kBlock) {
                    const HBRUSH brush = ::CreateSolidBrush(PatternAt(x, y));
                    const RECT block{x, y, x + kBlock, y + kBlock};
                    ::FillRect(dc, &block, brush);
                    ::DeleteObject(brush);
                }
            ::EndPaint(hWnd, &ps);
            return 0;
        }
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    HWND m_hWnd;
};

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= kTolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= kTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= kTolerance;
}

struct MappingResult {
    int checked = 0;
    int wrong = 0;
    POINT firstWrong{-1, -1};
};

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

    // What the zoom's picture holds at `pt`: the screen as it was, without
    // the toolbar (the blocks show where it was).
    static COLORREF PictureAt(const ScreenCapture& before, const RECT& toolbar, POINT pt)
    {
        return ::PtInRect(&toolbar, pt) ? PatternAt(pt.x, pt.y) : before.Pixel(pt.x, pt.y);
    }

    // Compares the screen, magnified `scale` times with the pointer at
    // `pointer`, to the picture `before` mapped linearly: the pointer's
    // place on the screen is the same fraction of the picture.
    MappingResult CheckMapping(const ScreenCapture& before, double scale, POINT pointer)
    {
        const ScreenCapture screen;
        const RECT area = screen.Area();
        const int width = area.right - area.left, height = area.bottom - area.top;
        const long sourceWidth = std::lround(width / scale), sourceHeight = std::lround(height / scale);
        const double sourceLeft = std::lround(double(pointer.x) / (width - 1) * (width - sourceWidth));
        const double sourceTop = std::lround(double(pointer.y) / (height - 1) * (height - sourceHeight));
        const RECT toolbar = Toolbar();
        MappingResult result;
        for (int y = 0; y < height; y += 5)
            for (int x = 0; x < width; x += 5) {
                if (::PtInRect(&toolbar, POINT{x, y}) ||
                    (std::abs(x - pointer.x) < 6 && std::abs(y - pointer.y) < 6))
                    continue;
                const double px = sourceLeft + (x + 0.5) * sourceWidth / width - 0.5;
                const double py = sourceTop + (y + 0.5) * sourceHeight / height - 0.5;
                const POINT mapped{std::lround(px), std::lround(py)};
                const COLORREF expected = PictureAt(before, toolbar, mapped);
                bool even = true;
                for (int dy = -kEvenReach; dy <= kEvenReach && even; ++dy)
                    for (int dx = -kEvenReach; dx <= kEvenReach && even; ++dx) {
                        const POINT around{std::clamp<LONG>(mapped.x + dx, 0, width - 1),
                                           std::clamp<LONG>(mapped.y + dy, 0, height - 1)};
                        even = PictureAt(before, toolbar, around) == expected;
                    }
                if (!even)
                    continue;
                ++result.checked;
                if (!Near(screen.Pixel(x, y), expected) && result.wrong++ == 0)
                    result.firstWrong = POINT{x, y};
            }
        if (result.wrong)
            screen.Save("zoom-wrong-" + std::to_string(int(scale * 100)) + "-" + std::to_string(pointer.x) +
                        "-" + std::to_string(pointer.y));
        return result;
    }

    void ExpectMapping(const ScreenCapture& before, double scale, POINT pointer)
    {
        MoveAndSettle(pointer);
        const MappingResult result = CheckMapping(before, scale, pointer);
        EXPECT_GT(result.checked, 10000) << scale << "x";
        EXPECT_EQ(0, result.wrong) << scale << "x, pointer at " << pointer.x << "," << pointer.y
                                   << "; first wrong pixel at " << result.firstWrong.x << ","
                                   << result.firstWrong.y;
    }

    PatternWindow m_pattern;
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
    for (POINT corner : {POINT{0, 0}, POINT{1279, 799}, POINT{1279, 0}, POINT{0, 799}, POINT{640, 400}})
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
