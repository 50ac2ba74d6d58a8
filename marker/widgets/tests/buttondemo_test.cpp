// Not a check but a picture for people: the toolbar's three button sizes,
// with the toolbar's own images, in every state, enlarged four times into
// one sheet (artifacts/marker/button_states.png).
#include "tests/mouseinput.h"
#include "tests/screen.h"
#include "widgets/tests/buttontestdialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Makes SetupButton load the toolbar's bitmap resources by id instead of drawing the test image.
class ToolbarImagesDialog : public ButtonTestDialog {
protected:
    bool UseTestImage() const override { return false; }
};

// One column of the sheet. All states are applied in turn to the same live dialog, so `undo` has
// to bring the button back to idle, or later cells would show what was left over.
struct State {
    const char* label;
    // Brings the button into the state; `undo` is run after the capture.
    std::function<void(ButtonTestDialog&, UINT)> enter;
    std::function<void(ButtonTestDialog&, UINT)> undo;
};

void Nothing(ButtonTestDialog&, UINT) {}

TEST(ButtonDemo, ThreeSizesInEveryStateSheet)
{
    ToolbarImagesDialog dialog;
    // The pointer is parked before the dialog opens, so that no button starts out hovered.
    mouseinput::MoveTo(ButtonTestDialog::kFarAway);
    dialog.Open();

    const State states[] = {
        {"idle", Nothing, Nothing},
        {"hovered",
         [](ButtonTestDialog& d, UINT id) {
             mouseinput::MoveTo(d.CentreOf(id));
             // The hover flag changes only once the mouse message is handled, so messages are
             // pumped until it does. The result is ignored: after a timeout the cell is captured
             // as it is.
             d.PumpUntil([&] { return d.Button(id).IsHovering(); });
         },
         [](ButtonTestDialog&, UINT) { mouseinput::MoveTo(ButtonTestDialog::kFarAway); }},
        {"checked", [](ButtonTestDialog& d, UINT id) { d.Button(id).SetCheck(true, true); },
         [](ButtonTestDialog& d, UINT id) { d.Button(id).SetCheck(false, true); }},
        {"checked+hover",
         [](ButtonTestDialog& d, UINT id) {
             // SetCheck does nothing outside check-box mode, so the Clear and close buttons show
             // no checked look in this column.
             d.Button(id).SetCheck(true, true);
             mouseinput::MoveTo(d.CentreOf(id));
             d.PumpUntil([&] { return d.Button(id).IsHovering(); });
         },
         [](ButtonTestDialog& d, UINT id) {
             mouseinput::MoveTo(ButtonTestDialog::kFarAway);
             d.Button(id).SetCheck(false, true);
         }},
        {"held",
         [](ButtonTestDialog& d, UINT id) {
             mouseinput::MoveTo(d.CentreOf(id));
             // Hover has to come first: the shifted hover face is drawn only when the button is
             // both hovered and pressed.
             d.PumpUntil([&] { return d.Button(id).IsHovering(); });
             mouseinput::LeftDown(d.CentreOf(id));
             // Asks the button control itself whether the press has arrived.
             d.PumpUntil([&] { return d.Button(id).SendMessage(BM_GETSTATE) & BST_PUSHED; });
         },
         [](ButtonTestDialog& d, UINT id) {
             // Released off the button: no click.
             mouseinput::LeftUp(ButtonTestDialog::kFarAway);
             // Keeps the next column unchecked, whatever the press did to the check state.
             d.Button(id).SetCheck(false, true);
         }},
        {"disabled", [](ButtonTestDialog& d, UINT id) { d.Button(id).EnableWindow(FALSE); },
         [](ButtonTestDialog& d, UINT id) { d.Button(id).EnableWindow(TRUE); }},
    };
    // Same order as the row labels below.
    const UINT buttons[] = {IDC_TEST_TOOL, IDC_TEST_CLEAR, IDC_TEST_CLOSE};
    const char* rowLabels[] = {"tool 30x20", "Clear 33x20", "close 18x16"};

    constexpr int kScale = 4;
    // The widest button, 33 pixels, takes 132 when enlarged, plus a margin of 8, so it fits in the
    // 160 of a cell; a height of 20 takes 80 + 8 of 96.
    constexpr int kCellWidth = 40 * kScale;
    constexpr int kCellHeight = 24 * kScale;
    constexpr int kLabelWidth = 110;
    constexpr int kLabelHeight = 24;
    const RECT sheetRect{0, 0, kLabelWidth + kCellWidth * 6, kLabelHeight + kCellHeight * 3};

    // A context for the whole screen: the cells are copied from what is really displayed, in
    // screen coordinates.
    CClientDC screen(nullptr);
    CDC sheet;
    sheet.CreateCompatibleDC(&screen);
    CBitmap sheetBitmap;
    // Made compatible with the screen, not with `sheet`: a new memory context holds a monochrome
    // bitmap, and the sheet would lose its colours.
    sheetBitmap.CreateCompatibleBitmap(&screen, sheetRect.right, sheetRect.bottom);
    HGDIOBJ previous = sheet.SelectObject(&sheetBitmap);
    sheet.FillSolidRect(sheetRect, RGB(255, 255, 255));
    ::SetBkMode(sheet, TRANSPARENT);

    for (int column = 0; column < 6; ++column) {
        const State& state = states[column];
        ::TextOutA(sheet, kLabelWidth + column * kCellWidth + 4, 4, state.label,
                   static_cast<int>(strlen(state.label)));
        for (int row = 0; row < 3; ++row) {
            const UINT id = buttons[row];
            if (column == 0)
                ::TextOutA(sheet, 4, kLabelHeight + row * kCellHeight + 8, rowLabels[row],
                           static_cast<int>(strlen(rowLabels[row])));
            state.enter(dialog, id);
            dialog.PumpFor(100);  // every paint done
            const RECT r = dialog.ScreenRectOf(id);
            ::StretchBlt(sheet, kLabelWidth + column * kCellWidth + 8, kLabelHeight + row * kCellHeight + 8,
                         (r.right - r.left) * kScale, (r.bottom - r.top) * kScale, screen, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, SRCCOPY);
            state.undo(dialog, id);
            // Lets the undo take effect before the next button is brought into its state.
            dialog.Pump();
        }
    }
    ScreenCapture(sheet, sheetRect).Save("button_states");
    // sheetBitmap is destroyed before `sheet`, being declared after it, so it must be deselected
    // here.
    sheet.SelectObject(previous);

    RECT whole;
    dialog.GetWindowRect(&whole);
    ScreenCapture(whole).Save("button_dialog");
    dialog.DestroyWindow();
    dialog.Pump();
}

}  // namespace
