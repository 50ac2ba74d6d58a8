// The toolbar's window set up inside the test program (no hook, no modal
// loop, no canvas): what its pickers send on, for a window created again by
// the same object and after the toolbar is moved to a monitor of another
// display scale (WM_DPICHANGED, sent here as the system would).
#include "toolbar/toolbardialog.h"
#include "res/toolbar/toolbar_ids.h"
#include "tests/screen.h"
#include "toolbar/dialogunitlayout.h"

#include <gtest/gtest.h>

namespace {

// A COLORREF is laid out as 0x00BBGGRR, so red is the low byte.
constexpr COLORREF kRed = 0x000000FF;

// Stands in for the application. It keeps only the latest tool and pen, so a test must check after
// each press, and it answers every option but smooth ink as off.
class RecordedCommands : public ToolbarCommands {
public:
    void SelectTool(ToolKind tool) override { m_nTool = tool; }
    void ClearAll() override {}
    void SetPen(COLORREF color, int width) override
    {
        m_crPen = color;
        m_nWidth = width;
    }
    RECT GetPrimaryMonitorRect() const override { return {0, 0, 1280, 800}; }
    void ToolbarMoved(POINT) override {}
    void ToolbarShown() override {}
    bool IsSmoothInk() const override { return m_bSmoothInk; }
    void SetSmoothInk(bool smooth) override { m_bSmoothInk = smooth; }
    bool IsWhiteboardShown() const override { return false; }
    void ShowWhiteboard(bool) override {}
    bool IsBlackboardShown() const override { return false; }
    void ShowBlackboard(bool) override {}
    bool IsZoomed() const override { return false; }
    void ShowZoom(bool) override {}
    bool IsSpotlightShown() const override { return false; }
    void ShowSpotlight(bool) override {}
    bool AreClicksShown() const override { return false; }
    void ShowClicks(bool) override {}
    void MenuOpen(bool) override {}

    ToolKind m_nTool = ToolRelease;
    // A start value that is neither red nor black, so a press that sends no pen cannot pass for
    // either.
    COLORREF m_crPen = 0x00123456;
    int m_nWidth = 0;
    bool m_bSmoothInk = false;
};

// Empties the queue without waiting and returns as soon as nothing is left, taking the place of
// the modal loop for paints and posted messages.
void PumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Halves are cut off by the integer division: edges 10 and 25 give 17.
POINT Centre(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

class ToolbarDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dlgToolbar.Create(IDD_TOOLBAR));
        PumpMessages();
    }

    // A press on the toolbar's client point, as the window receives it.
    void PressClient(POINT pt)
    {
        // Sent straight to the window procedure, so neither the real pointer nor a covering window
        // affects the press.
        m_dlgToolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        m_dlgToolbar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        PumpMessages();
    }

    // The low and high words of wParam carry the horizontal and vertical DPI, and lParam points to
    // the suggested window rectangle. That pointer is good only during the call, which SendMessage
    // outlasts by returning after the handling.
    void ChangeDpi(UINT dpi, RECT suggested)
    {
        m_dlgToolbar.SendMessage(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        m_dlgToolbar.UpdateWindow();
        PumpMessages();
    }

    SIZE ClientSize() const
    {
        RECT client;
        m_dlgToolbar.GetClientRect(&client);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height.
        return {client.right, client.bottom};
    }

    RECT ControlRect(int id) const
    {
        // Taken in screen coordinates and mapped to the toolbar's client area, treating the
        // rectangle as two points, so moving the toolbar does not change the result.
        RECT rc;
        ::GetWindowRect(m_dlgToolbar.GetDlgItem(id), &rc);
        ::MapWindowPoints(nullptr, m_dlgToolbar, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    // Declared before the dialog, which is constructed with it and is destroyed first.
    RecordedCommands m_commands;
    ToolbarDialog m_dlgToolbar{m_commands};
};

TEST_F(ToolbarDialogTest, PickersStayInPlaceWhenTheWindowIsCreatedAgain)
{
    // The first round uses the window from SetUp, the second the one created at the end of the
    // first.
    for (int creation = 1; creation <= 2; ++creation) {
        // Cells are 14 pixels apart from 76,28, and 6 more lands inside one: 76 + 28 + 6 = 110
        // across and 48 down is column 2 of row 1. Ending each round on black means that red in
        // the next must come from a new press.
        PressClient({76 + 14 * 2 + 6, 42 + 6});  // red, second row
        EXPECT_EQ(kRed, m_commands.m_crPen) << "creation " << creation;
        PressClient({76 + 6, 28 + 6});  // black, first cell
        EXPECT_EQ(0x00000000u, m_commands.m_crPen) << "creation " << creation;
        m_dlgToolbar.DestroyWindow();
        PumpMessages();
        ASSERT_TRUE(m_dlgToolbar.Create(IDD_TOOLBAR));
        PumpMessages();
    }
}

TEST_F(ToolbarDialogTest, MovedToAnotherScaleItLaysItselfOutThereAndBack)
{
    const SIZE at96 = ClientSize();
    // The fixed pixel positions and the return to 96 below only hold if the toolbar starts at this
    // scale.
    ASSERT_EQ(96u, m_dlgToolbar.GetPickerLayout().dpi) << "the test expects a 96-DPI system";
    const RECT lineAt96 = ControlRect(IDC_LINE);

    // Only the position of the suggestion is checked. The expected size comes from the template's
    // 335 by 36 dialog units, not from the 700 by 100 given here.
    ChangeDpi(144, {100, 120, 100 + 700, 120 + 100});
    RECT window;
    m_dlgToolbar.GetWindowRect(&window);
    EXPECT_EQ(100, window.left) << "placed where the system suggests";
    EXPECT_EQ(120, window.top);
    EXPECT_EQ(DialogUnitLayout::X(335, 144), ClientSize().cx);
    EXPECT_EQ(DialogUnitLayout::Y(36, 144), ClientSize().cy);
    const RECT line = ControlRect(IDC_LINE);
    EXPECT_EQ(DialogUnitLayout::X(45, 144), line.left);
    EXPECT_EQ(DialogUnitLayout::X(20, 144), line.right - line.left);

    // The pickers are painted and hit where the 144-DPI layout has them.
    const PickerLayout& pickers = m_dlgToolbar.GetPickerLayout();
    EXPECT_EQ(144u, pickers.dpi);
    // With 14 cells to a row, index 16 is column 2 of the second row, the same red as in the test
    // above.
    PressClient(Centre(pickers.rcCells[16]));   // red
    PressClient(Centre(pickers.rcSamples[4]));  // 20
    // SetPen passes colour and width together, so red here also shows that picking a width kept
    // the colour.
    EXPECT_EQ(kRed, m_commands.m_crPen);
    EXPECT_EQ(20, m_commands.m_nWidth);
    // The check below reads the screen itself, so the toolbar is raised above other windows,
    // without moving, resizing or activating it.
    m_dlgToolbar.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_dlgToolbar.UpdateWindow();
    PumpMessages();
    ::Sleep(100);
    PumpMessages();
    // Layout rectangles are in client pixels, whereas the capture is read by screen position, so
    // each point is converted first.
    POINT corner = {pickers.rcPreview.left, pickers.rcPreview.top};
    ::ClientToScreen(m_dlgToolbar, &corner);
    RECT around = window;
    ::InflateRect(&around, 10, 10);
    const ScreenCapture screen(around);
    EXPECT_EQ(0x00646464u, screen.Pixel(corner.x, corner.y)) << "preview outline";
    POINT cell = Centre(pickers.rcCells[16]);
    ::ClientToScreen(m_dlgToolbar, &cell);
    EXPECT_EQ(kRed, screen.Pixel(cell.x, cell.y));
    screen.Save("toolbar_after_dpi_change_144");

    // Going back must restore the first layout exactly, with no rounding left over from 144 DPI.
    ChangeDpi(96, {100, 120, 100 + 450, 120 + 80});
    EXPECT_EQ(at96.cx, ClientSize().cx);
    EXPECT_EQ(at96.cy, ClientSize().cy);
    const RECT lineBack = ControlRect(IDC_LINE);
    EXPECT_EQ(lineAt96.left, lineBack.left);
    EXPECT_EQ(lineAt96.right, lineBack.right);
    // The fixed 96-DPI position of the first cell must work again, which shows that the hit areas
    // were scaled back along with the window.
    PressClient({76 + 6, 28 + 6});
    EXPECT_EQ(0x00000000u, m_commands.m_crPen);
}

}  // namespace
