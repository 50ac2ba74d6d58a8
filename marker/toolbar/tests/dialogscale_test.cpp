// The toolbar's template laid out at the reference scale, whatever dialog
// units the platform's font substitution gives, keeps the painted pickers
// inside the sunken frame with the margins they have on Windows at 96 DPI.
#include "toolbar/dialogscale.h"
#include "toolbar/pickers.h"
#include "res/toolbar/toolbar_ids.h"

#include <gtest/gtest.h>

namespace {

// Measurements that outlive the dialog: MeasureLayout fills them while the window exists and the
// tests compare them once it is gone. The rectangles are half open, so right and bottom lie one
// past the last pixel.
struct Layout {
    SIZE baseUnits;
    RECT client;
    RECT frame;       // client pixels of the dialog
    RECT frameInside;  // the frame's client area, inside its sunken edge
    RECT close;
};

// GetWindowRect answers in screen coordinates. Mapping both corners from the screen into the
// dialog makes the result independent of where the dialog opened.
RECT ChildRect(HWND dialog, int id) {
    RECT rc;
    ::GetWindowRect(::GetDlgItem(dialog, id), &rc);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// Measures and ends the dialog within WM_INITDIALOG, so the modal call returns without showing a
// window or waiting for input.
INT_PTR CALLBACK MeasureLayout(HWND dialog, UINT message, WPARAM, LPARAM param) {
    if (message == WM_INITDIALOG) {
        Layout& layout = *reinterpret_cast<Layout*>(param);
        layout.baseUnits = MeasureDialogBaseUnits(dialog);
        // Has to precede the rectangles below, which would otherwise record the layout the
        // platform's own font gave.
        LayOutAtReferenceScale(dialog);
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

Layout ToolbarLayout() {
    // If the dialog cannot be created these zeros remain, and the pixel expectations fail instead
    // of reading garbage.
    Layout layout = {};
    ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TOOLBAR), nullptr,
                      MeasureLayout, reinterpret_cast<LPARAM>(&layout));
    return layout;
}

bool Contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST(ToolbarScale, ControlsGetTheirWindowsPixelPlaces) {
    const Layout layout = ToolbarLayout();
    std::printf("dialog base units measured: %ld x %ld (reference 6 x 13)\n",
                layout.baseUnits.cx, layout.baseUnits.cy);
    EXPECT_EQ(413, layout.client.right);
    EXPECT_EQ(59, layout.client.bottom);
    EXPECT_EQ(3, layout.frame.left);
    EXPECT_EQ(24, layout.frame.top);
    EXPECT_EQ(410, layout.frame.right);
    EXPECT_EQ(57, layout.frame.bottom);
    EXPECT_EQ(392, layout.close.left);
    EXPECT_EQ(410, layout.close.right);
}

TEST(ToolbarScale, PickersLieInsideTheFrameAsOnWindows) {
    const Layout layout = ToolbarLayout();
    // The right edge is 276 + 104 + 25 = 405: four pitches of 26, then a sample 25 wide. With the
    // margin of 4 the frame's inside ends at 409, one pixel short of its outer edge at 410.
    const RECT pickers = {6, 28, 276 + 4 * 26 + 25, 55};  // preview to the last width sample
    EXPECT_TRUE(Contains(layout.frameInside, pickers))
        << "frame inside " << layout.frameInside.left << "," << layout.frameInside.top << "-"
        << layout.frameInside.right << "," << layout.frameInside.bottom;
    EXPECT_EQ(2, pickers.left - layout.frameInside.left);
    EXPECT_EQ(3, pickers.top - layout.frameInside.top);
    EXPECT_EQ(4, layout.frameInside.right - pickers.right);
    EXPECT_EQ(1, layout.frameInside.bottom - pickers.bottom);
}

}  // namespace
