// The toolbar's template laid out at every display scale, whatever dialog
// units the platform's font gives it: at 96 DPI the controls get the pixel
// places they have on Windows, and at every scale the painted pickers stay
// inside the sunken frame with the margins they have at 96 DPI, scaled.
#include "toolbar/dialogunitlayout.h"
#include "framework/displayscale.h"
#include "res/toolbar/toolbar_ids.h"
#include "toolbar/pickers.h"

#include <gtest/gtest.h>

namespace {

struct Layout {
    UINT dpi;
    SIZE baseUnits;
    RECT client;
    RECT frame;        // client pixels of the dialog
    RECT frameInside;  // the frame's client area, inside its sunken edge
    RECT close;
};

RECT ChildRect(HWND dialog, int id)
{
    RECT rc;
    ::GetWindowRect(::GetDlgItem(dialog, id), &rc);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

INT_PTR CALLBACK MeasureLayout(HWND dialog, UINT message, WPARAM, LPARAM param)
{
    if (message == WM_INITDIALOG) {
        Layout& layout = *reinterpret_cast<Layout*>(param);
        layout.baseUnits = MeasureDialogBaseUnits(dialog);
        DialogUnitLayout units;
        units.Capture(dialog);
        // Laid out twice: the second layout starts from the first one's
        // pixels and must not drift.
        units.Apply(layout.dpi == 96 ? 192 : 96);
        units.Apply(layout.dpi);
        ::GetClientRect(dialog, &layout.client);
        layout.frame = ChildRect(dialog, IDC_PICKER_FRAME);
        HWND frame = ::GetDlgItem(dialog, IDC_PICKER_FRAME);
        ::GetClientRect(frame, &layout.frameInside);
        ::MapWindowPoints(frame, dialog, reinterpret_cast<POINT*>(&layout.frameInside), 2);
        layout.close = ChildRect(dialog, IDCANCEL);
        ::EndDialog(dialog, 0);
    }
    return FALSE;
}

Layout ToolbarLayout(UINT dpi)
{
    Layout layout = {};
    layout.dpi = dpi;
    ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TOOLBAR), nullptr, MeasureLayout,
                      reinterpret_cast<LPARAM>(&layout));
    return layout;
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST(ToolbarLayout, ControlsGetTheirWindowsPixelPlacesAt96Dpi)
{
    const Layout layout = ToolbarLayout(96);
    std::printf("dialog base units measured: %ld x %ld (reference 6 x 13)\n", layout.baseUnits.cx,
                layout.baseUnits.cy);
    EXPECT_EQ(503, layout.client.right);
    EXPECT_EQ(59, layout.client.bottom);
    EXPECT_EQ(3, layout.frame.left);
    EXPECT_EQ(24, layout.frame.top);
    EXPECT_EQ(410, layout.frame.right);
    EXPECT_EQ(57, layout.frame.bottom);
    EXPECT_EQ(482, layout.close.left);
    EXPECT_EQ(500, layout.close.right);
}

TEST(ToolbarLayout, GrowsWithTheScale)
{
    const struct {
        UINT dpi;
        SIZE client;
    } cases[] = {{96, {503, 59}}, {120, {628, 73}}, {144, {754, 88}}, {192, {1005, 117}}};
    for (const auto& c : cases) {
        const Layout layout = ToolbarLayout(c.dpi);
        EXPECT_EQ(c.client.cx, layout.client.right) << c.dpi;
        EXPECT_EQ(c.client.cy, layout.client.bottom) << c.dpi;
    }
}

TEST(ToolbarLayout, PickersLieInsideTheFrameAtEveryScale)
{
    for (UINT dpi : {96u, 120u, 144u, 168u, 192u, 240u}) {
        const Layout layout = ToolbarLayout(dpi);
        const PickerLayout pickers = PickerLayoutAt(dpi);
        // From the preview to the last width sample.
        const RECT painted = {pickers.rcPreview.left, pickers.rcPreview.top, pickers.rcSamples[4].right,
                              pickers.rcPreview.bottom};
        EXPECT_TRUE(Contains(layout.frameInside, painted))
            << dpi << " DPI: frame inside " << layout.frameInside.left << "," << layout.frameInside.top << "-"
            << layout.frameInside.right << "," << layout.frameInside.bottom << ", pickers " << painted.left
            << "," << painted.top << "-" << painted.right << "," << painted.bottom;
        if (dpi == 96) {
            EXPECT_EQ(2, painted.left - layout.frameInside.left);
            EXPECT_EQ(3, painted.top - layout.frameInside.top);
            EXPECT_EQ(4, layout.frameInside.right - painted.right);
            EXPECT_EQ(1, layout.frameInside.bottom - painted.bottom);
        }
    }
}

}  // namespace
