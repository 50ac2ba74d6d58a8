// The real lumbra.exe at one display scale, driven with real input and read
// back from the screen: the toolbar is the 96-DPI toolbar made larger (its
// pickers inside their frame), a press in the centre of a colour cell or a
// width sample picks it, and a stroke is as much wider as the scale.
//
// Run by scripts/at-display-scale.sh, which sets the scale of the Wine
// prefix and names it in LUMBRA_EXPECTED_DPI.
#include "res/toolbar/toolbar_ids.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kPreviewOutline = 0x00646464;
constexpr POINT kRestingPoint{640, 760};

UINT ExpectedDpi()
{
    const char* value = std::getenv("LUMBRA_EXPECTED_DPI");
    return value ? static_cast<UINT>(std::atoi(value)) : 96;
}

// A length of the 96-DPI toolbar at the scale under test.
int Scaled(int pixels) { return ::MulDiv(pixels, static_cast<int>(ExpectedDpi()), 96); }

class ToolbarAtScale : public testing::Test {
protected:
    void SetUp() override
    {
        HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
        ASSERT_EQ(static_cast<int>(ExpectedDpi()), dpi) << "the display scale was not set";
        ASSERT_TRUE(m_marker.Started());
        ASSERT_NE(nullptr, m_hToolbar) << "the toolbar did not appear";
        Settle();
    }

    void Settle() const
    {
        for (int i = 0; i < 3; ++i) {
            DWORD_PTR result;
            ::SendMessageTimeoutA(m_hToolbar, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result);
            ::Sleep(60);
        }
    }

    // A client point of the toolbar on the screen.
    POINT Screen(POINT client) const
    {
        ::ClientToScreen(m_hToolbar, &client);
        return client;
    }

    RECT ClientOnScreen() const
    {
        RECT rc;
        ::GetClientRect(m_hToolbar, &rc);
        ::MapWindowPoints(m_hToolbar, nullptr, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    // The inside of the sunken frame under the buttons, on the screen.
    RECT FrameInside() const
    {
        HWND frame = ::GetDlgItem(m_hToolbar, IDC_PICKER_FRAME);
        RECT rc;
        ::GetClientRect(frame, &rc);
        ::MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    void Click(POINT screen)
    {
        mouseinput::LeftClick(screen);
        mouseinput::MoveTo(kRestingPoint);
        Settle();
    }

    // The centre of a square of the 96-DPI toolbar (client pixels), scaled.
    static POINT SquareCentre(int left, int top, int side)
    {
        return {Scaled(left) + Scaled(side) / 2, Scaled(top) + Scaled(side) / 2};
    }
    static POINT CellCentre(int index)
    {
        return SquareCentre(76 + 14 * (index % 14), 28 + 14 * (index / 14), 13);
    }
    static POINT SampleCentre(int i) { return SquareCentre(276 + 26 * i, 28, 25); }
    static POINT PreviewCentre() { return {(Scaled(6) + Scaled(55)) / 2, (Scaled(28) + Scaled(55)) / 2}; }

    MarkerProcess m_marker;
    HWND m_hToolbar = m_marker.WaitForToolbar();
};

bool Inside(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

TEST_F(ToolbarAtScale, IsTheToolbarOf96DpiMadeLargerWithThePickersInsideTheirFrame)
{
    const RECT client = ClientOnScreen();
    EXPECT_NEAR(Scaled(503), client.right - client.left, 1);
    EXPECT_NEAR(Scaled(59), client.bottom - client.top, 1);
    RECT window;
    ::GetWindowRect(m_hToolbar, &window);
    RECT around = window;
    ::InflateRect(&around, 12, 12);
    const ScreenCapture screen(around);
    screen.Save("toolbar_at_" + std::to_string(ExpectedDpi()) + "dpi");

    // Below the buttons, everything painted lies inside the frame: outside
    // it there is only the dialog's background and the frame's sunken edge.
    const RECT frame = FrameInside();
    const COLORREF background = ::GetSysColor(COLOR_BTNFACE);
    RECT painted = {frame.right, frame.bottom, frame.left, frame.top};
    for (int y = frame.top - 1; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) {
            const COLORREF c = screen.Pixel(x, y);
            if (!Inside(frame, x, y)) {
                const bool edge =
                    c == ::GetSysColor(COLOR_BTNSHADOW) || c == ::GetSysColor(COLOR_BTNHIGHLIGHT);
                ASSERT_TRUE(c == background || edge)
                    << "painted outside the frame at client " << x - client.left << "," << y - client.top;
            } else if (c != background) {
                painted = {std::min(painted.left, static_cast<LONG>(x)),
                           std::min(painted.top, static_cast<LONG>(y)),
                           std::max(painted.right, static_cast<LONG>(x + 1)),
                           std::max(painted.bottom, static_cast<LONG>(y + 1))};
            }
        }
    // From the preview's outline to the last width sample, as at 96 DPI:
    // (6,28)-(405,55), scaled.
    EXPECT_NEAR(Scaled(6), painted.left - client.left, 1);
    EXPECT_NEAR(Scaled(28), painted.top - client.top, 1);
    EXPECT_NEAR(Scaled(276 + 4 * 26 + 25), painted.right - client.left, 1);
    EXPECT_NEAR(Scaled(55), painted.bottom - client.top, 1);
    const POINT outline = Screen({Scaled(6), Scaled(28)});
    EXPECT_EQ(kPreviewOutline, screen.Pixel(outline.x, outline.y)) << "the preview's top-left corner";
}

TEST_F(ToolbarAtScale, APressInTheCentreOfAColourCellOrWidthSamplePicksIt)
{
    for (int index : {2, 9, 16, 20, 27, 14}) {
        const POINT cell = Screen(CellCentre(index));
        const COLORREF shown = ScreenCapture().Pixel(cell.x, cell.y);
        Click(cell);
        const POINT preview = Screen(PreviewCentre());
        EXPECT_EQ(shown, ScreenCapture().Pixel(preview.x, preview.y)) << "cell " << index;
    }
    const COLORREF white = 0x00FFFFFF;
    for (int i : {0, 2, 4, 1}) {
        Click(Screen(SampleCentre(i)));
        const ScreenCapture screen;
        for (int j = 0; j < 5; ++j) {
            // Just inside the sample's grey edge.
            const POINT corner = Screen({Scaled(276 + 26 * j) + Scaled(3), Scaled(28) + Scaled(3)});
            EXPECT_EQ(i == j, screen.Pixel(corner.x, corner.y) == white)
                << "picked " << i << ", sample " << j;
        }
    }
}

TEST_F(ToolbarAtScale, AStrokeOfWidthTenIsAsMuchWiderAsTheScale)
{
    RECT line;
    ::GetWindowRect(::GetDlgItem(m_hToolbar, IDC_LINE), &line);
    Click({(line.left + line.right) / 2, (line.top + line.bottom) / 2});
    mouseinput::LeftDrag({200, 400}, {600, 400}, 8);
    mouseinput::MoveTo(kRestingPoint);
    Settle();
    const ScreenCapture screen;
    int blue = 0;
    for (int y = 350; y < 450; ++y)
        blue += screen.Pixel(400, y) == kBlue;
    EXPECT_EQ(Scaled(10), blue);
    ScreenCapture({150, 360, 650, 440}).Save("stroke_width_10_at_" + std::to_string(ExpectedDpi()) + "dpi");
}

}  // namespace
