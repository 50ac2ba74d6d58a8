// Shaded buttons on real buttons of a real dialog under the modal loop's
// routing, driven by real input (SendInput) and real messages; every look
// is checked pixel by pixel on the screen.
#include "tests/mouseinput.h"
#include "tests/screen.h"
#include "widgets/tests/buttontestdialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <sstream>
#include <string>

namespace {

// Drives a real dialog with real mouse input and messages, then compares the buttons on the screen
// with a small model of how they should look. A Look names the face, edge and image offset;
// ExpectedPixel turns it into one colour per pixel, and LookDifferences compares those colours
// with a screen capture. The fixture's ExpectLook repeats that comparison while pumping messages,
// because painting follows input with a delay. The pointer, the focus and the system colours
// belong to the whole desktop, so the fixture parks the pointer before and after each test, and
// SystemColours puts back what it changes.
enum class Edge { None, Raised, Sunken };

// What a button should show: which face, moved by (1, 1) or not, which
// edge, and whether the image is pushed in by (1, 1).
struct Look {
    // HoverFace() when true, NormalFace() when false.
    bool hoverFace;
    bool faceMoved;
    Edge edge;
    bool imageMoved;
    // Only a button whose bitmap has been taken away needs false, so the constants below leave it
    // out.
    bool hasImage = true;
};

const Look kIdle{false, false, Edge::None, false};
const Look kHovered{true, false, Edge::Raised, false};
const Look kChecked{false, false, Edge::Sunken, false};
// The face moves but the image stays; this is also the look of a check box button while it is held
// down.
const Look kCheckedHovered{true, true, Edge::Sunken, false};
const Look kPushedIn{true, true, Edge::Sunken, true};

// The colour the button's pixel (x, y) should have, or CLR_INVALID where
// nothing is drawn (the top row and left column under a moved face are
// covered by the edge, so this does not happen for valid looks).
COLORREF ExpectedPixel(ShadeButton& button, const Look& look, int x, int y, int w, int h)
{
    // The 16 x 16 image is centred. On a 30 x 20 button it starts at (7, 2), or at (8, 3) when
    // pushed in, so the black block that begins at (2, 2) in the picture is expected from (9, 4),
    // or from (10, 5).
    const int imageLeft = (w - 16) / 2 + (look.imageMoved ? 1 : 0);
    const int imageTop = (h - 16) / 2 + (look.imageMoved ? 1 : 0);
    // The layers are asked from the top down: image, then edge, then face. The first layer with a
    // colour for this pixel decides.
    if (look.hasImage && x >= imageLeft && x < imageLeft + 16 && y >= imageTop && y < imageTop + 16) {
        const COLORREF image = TestImagePixel(x - imageLeft, y - imageTop);
        // Magenta is the transparent colour, so such a pixel falls through to the edge or the
        // face.
        if (image != kMagenta)
            return image;
    }
    // Read afresh on every call, so that the expectation follows a change of the system colours
    // during a test.
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    if (look.edge != Edge::None) {
        const COLORREF topLeft = look.edge == Edge::Raised ? light : dark;
        const COLORREF bottomRight = look.edge == Edge::Raised ? dark : light;
        // Tested before the top and left sides, so the top-right and bottom-left corners count as
        // bottom-right colour.
        if (x == w - 1 || y == h - 1)
            return bottomRight;
        if (x == 0 || y == 0)
            return topLeft;
    }
    const PaletteImage& face = look.hoverFace ? button.HoverFace() : button.NormalFace();
    const int shift = look.faceMoved ? 1 : 0;
    if (x < shift || y < shift)
        return CLR_INVALID;
    // A moved face shows its own pixel (0, 0) at (1, 1) of the button.
    return FaceColour(face, x - shift, y - shift);
}

// Empty when the screen shows `look` on the button, else the first
// differences.
std::string LookDifferences(ButtonTestDialog& dialog, UINT id, const Look& look)
{
    const RECT rect = dialog.ScreenRectOf(id);
    // One capture serves the whole comparison, so all pixels come from the same moment.
    const ScreenCapture capture(rect);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    std::ostringstream out;
    int differences = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF expected = ExpectedPixel(dialog.Button(id), look, x, y, w, h);
            const COLORREF actual = capture.Pixel(rect.left + x, rect.top + y);
            // The counter is reached only for a real mismatch and goes on counting after the
            // fifth, when the text stops growing. Colours are printed in hex as COLORREF, with red
            // in the lowest byte: pure red appears as ff, pure blue as ff0000.
            if (expected != CLR_INVALID && expected != actual && differences++ < 5)
                out << "(" << x << "," << y << ") expected " << std::hex << expected << " got " << actual
                    << std::dec << "; ";
        }
    if (differences)
        out << differences << " pixels differ";
    return out.str();
}

class ShadeButtonOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pointer may still be where an earlier test left it. It has to be away before the
        // dialog opens, or a button could start out lit.
        mouseinput::MoveTo(ButtonTestDialog::kFarAway);
        m_dialog.Open();
    }
    void TearDown() override
    {
        mouseinput::MoveTo(ButtonTestDialog::kFarAway);
        m_dialog.DestroyWindow();
        // Handles what the destruction left in the queue, so that no message of this dialog is
        // still waiting when the next test starts.
        m_dialog.Pump();
    }

    // Waits for the button to show `look`; reports the differences if it
    // never does.
    void ExpectLook(UINT id, const Look& look)
    {
        // Overwritten by each poll, so after a timeout it describes the last state seen. That is
        // why PumpUntil's own result can be ignored here.
        std::string differences;
        m_dialog.PumpUntil([&] {
            differences = LookDifferences(m_dialog, id, look);
            return differences.empty();
        });
        EXPECT_EQ("", differences) << "button " << id;
    }
    void Screenshot(const std::string& name)
    {
        RECT area;
        m_dialog.GetWindowRect(&area);
        ::InflateRect(&area, 10, 70);  // room for a balloon tip above or below
        // A balloon may also reach out past the right side of the dialog.
        area.right += 300;
        ScreenCapture(area).Save(name);
    }
    void HoverOver(UINT id)
    {
        mouseinput::MoveTo(m_dialog.CentreOf(id));
        // Waits for the button's hover flag, not for its repainting; tests follow with ExpectLook
        // when the pixels matter. A failed assertion here ends only this helper, not the test that
        // called it.
        ASSERT_TRUE(m_dialog.PumpUntil([&] { return m_dialog.Button(id).IsHovering(); }));
    }

    ButtonTestDialog m_dialog;
};

TEST_F(ShadeButtonOnScreen, BindingMakesEveryButtonOwnerDrawnAndKeepsCheckBoxesAsMode)
{
    struct Case {
        UINT id;
        bool checkBox;
        // Style bits that must survive the change to owner-drawn.
        DWORD keptBits;
    };
    for (const Case& c :
         {Case{IDC_TEST_TOOL, true, BS_PUSHLIKE | WS_TABSTOP},
          Case{IDC_TEST_TOOL_2, true, BS_PUSHLIKE | WS_TABSTOP}, Case{IDC_TEST_CLEAR, false, BS_BITMAP},
          Case{IDC_TEST_CLOSE, false, BS_BITMAP}, Case{IDC_TEST_DEFAULT, false, WS_TABSTOP}}) {
        ShadeButton& button = m_dialog.Button(c.id);
        // The permanent map gives the C++ object attached to a window handle, so this shows that
        // the control is bound to this very ShadeButton.
        EXPECT_EQ(&button, CWnd::FromHandlePermanent(m_dialog.GetDlgItem(c.id)));
        // Button types are numbers in the low style bits, not separate flags, so they are masked
        // and compared as a whole. Testing with & alone would not do: BS_OWNERDRAW (0x0B) contains
        // all the bits of BS_AUTOCHECKBOX (0x03).
        EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button.GetStyle() & 0x1F) << c.id;
        EXPECT_EQ(c.keptBits, button.GetStyle() & c.keptBits) << c.id;
        EXPECT_EQ(c.checkBox, button.IsCheckBoxMode()) << c.id;
    }
}

TEST_F(ShadeButtonOnScreen, IdleButtonsShowTheNormalFaceAndTheImageWhereItIsNotMagenta)
{
    for (UINT id : {IDC_TEST_TOOL, IDC_TEST_CLEAR, IDC_TEST_CLOSE})
        ExpectLook(id, kIdle);
    Screenshot("button_idle");
}

TEST_F(ShadeButtonOnScreen, PointerOnTheButtonLightsItAndMovingOffRestoresIt)
{
    HoverOver(IDC_TEST_CLEAR);
    ExpectLook(IDC_TEST_CLEAR, kHovered);
    // The light belongs to the one button under the pointer; its neighbour must not change.
    ExpectLook(IDC_TEST_TOOL, kIdle);
    Screenshot("button_hover");

    // Still inside the dialog, unlike the jump in the next test.
    mouseinput::MoveTo(m_dialog.EmptySpot());
    EXPECT_TRUE(m_dialog.PumpUntil([&] { return !m_dialog.Button(IDC_TEST_CLEAR).IsHovering(); }));
    ExpectLook(IDC_TEST_CLEAR, kIdle);
}

TEST_F(ShadeButtonOnScreen, LeavingTheWholeDialogInOneJumpStillRestoresTheIdleLook)
{
    HoverOver(IDC_TEST_TOOL);
    // No move message reaches the dialog on the way: only the leave
    // notification can clear the light.
    mouseinput::MoveTo(ButtonTestDialog::kFarAway);
    EXPECT_TRUE(m_dialog.PumpUntil([&] { return !m_dialog.Button(IDC_TEST_TOOL).IsHovering(); }));
    ExpectLook(IDC_TEST_TOOL, kIdle);
}

TEST_F(ShadeButtonOnScreen, HoverIsTrackedWhileAnotherWindowIsActive)
{
    HWND other = ::CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE | WS_BORDER, 600, 400, 200,
                                   100, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetActiveWindow(other);
    m_dialog.Pump();
    // Guards the precondition: if the dialog were still active, the rest would pass without
    // showing anything about inactive windows.
    ASSERT_NE(m_dialog.GetSafeHwnd(), ::GetActiveWindow());
    HoverOver(IDC_TEST_TOOL);
    ExpectLook(IDC_TEST_TOOL, kHovered);
    ::DestroyWindow(other);
}

TEST_F(ShadeButtonOnScreen, DraggedOntoWithTheLeftButtonHeldTheButtonStaysDark)
{
    const POINT empty = m_dialog.EmptySpot();
    // The press starts on the dialog itself, so the button sees the pointer arrive with the left
    // button already down.
    mouseinput::LeftDown(empty);
    // A stop halfway makes this a drag in steps instead of a single jump.
    mouseinput::MoveTo(POINT{(empty.x + m_dialog.CentreOf(IDC_TEST_TOOL).x) / 2, empty.y});
    mouseinput::MoveTo(m_dialog.CentreOf(IDC_TEST_TOOL));
    // A fixed time is needed because nothing is expected to happen: PumpUntil would be satisfied
    // at once, before the moves were handled.
    m_dialog.PumpFor(300);  // every move is handled by now
    EXPECT_FALSE(m_dialog.Button(IDC_TEST_TOOL).IsHovering());
    ExpectLook(IDC_TEST_TOOL, kIdle);
    // Released away from the button, so no click may be recorded.
    mouseinput::LeftUp(empty);
    m_dialog.Pump();
    EXPECT_TRUE(m_dialog.m_clicks.empty());

    // Without the button held the same move lights it.
    HoverOver(IDC_TEST_TOOL);
}

TEST_F(ShadeButtonOnScreen, ClickingACheckBoxButtonTogglesItBeforeTheParentsCommand)
{
    ShadeButton& tool = m_dialog.Button(IDC_TEST_TOOL);
    mouseinput::LeftClick(m_dialog.CentreOf(IDC_TEST_TOOL));
    ASSERT_TRUE(m_dialog.PumpUntil([&] { return m_dialog.m_clicks.size() == 1; }));
    EXPECT_EQ(static_cast<UINT>(IDC_TEST_TOOL), m_dialog.m_clicks[0].id);
    // Record stores GetCheck() while the command handler runs. True here means that the button had
    // toggled before its parent was told.
    EXPECT_TRUE(m_dialog.m_clicks[0].checkedAtCommand);
    EXPECT_EQ(tool.GetSafeHwnd(), ::GetFocus());
    EXPECT_EQ(static_cast<UINT>(BST_CHECKED), m_dialog.IsDlgButtonChecked(IDC_TEST_TOOL));
    // The click leaves the pointer on the button, so it is checked and lit together; the plain
    // checked look appears only after moving off.
    ExpectLook(IDC_TEST_TOOL, kCheckedHovered);
    Screenshot("button_checked_hover");

    mouseinput::MoveTo(m_dialog.EmptySpot());
    ExpectLook(IDC_TEST_TOOL, kChecked);
    Screenshot("button_checked");

    mouseinput::LeftClick(m_dialog.CentreOf(IDC_TEST_TOOL));
    ASSERT_TRUE(m_dialog.PumpUntil([&] { return m_dialog.m_clicks.size() == 2; }));
    EXPECT_FALSE(m_dialog.m_clicks[1].checkedAtCommand);

    // A push button has no checked state.
    mouseinput::LeftClick(m_dialog.CentreOf(IDC_TEST_CLEAR));
    ASSERT_TRUE(m_dialog.PumpUntil([&] { return m_dialog.m_clicks.size() == 3; }));
    EXPECT_EQ(static_cast<UINT>(IDC_TEST_CLEAR), m_dialog.m_clicks[2].id);
    EXPECT_FALSE(m_dialog.m_clicks[2].checkedAtCommand);
}

struct SetCheckCase {
    const char* name;
    UINT id;
    bool before;
    // Sent as the wParam of BM_SETCHECK, hence WPARAM and not bool: values other than 0 and 1 are
    // part of the test.
    WPARAM check;
    bool after;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages; it
// has to stay in the namespace of the type.
void PrintTo(const SetCheckCase& c, std::ostream* out) { *out << c.name; }

class SetCheckMessage : public ShadeButtonOnScreen, public ::testing::WithParamInterface<SetCheckCase> {};

TEST_P(SetCheckMessage, OneAndTwoCheckAnyOtherValueUnchecksOnlyInCheckBoxMode)
{
    const SetCheckCase& c = GetParam();
    ShadeButton& button = m_dialog.Button(c.id);
    // Sets the starting state directly, so that only the message below is under test. The
    // unchecking cases start checked, otherwise they would pass even if the message did nothing.
    button.SetCheck(c.before, true);
    EXPECT_EQ(0, button.SendMessage(BM_SETCHECK, c.check));
    EXPECT_EQ(c.after, button.GetCheck());
    EXPECT_EQ(c.after ? 1 : 0, button.SendMessage(BM_GETCHECK));
    // The pointer is still parked far away, so neither look includes the hover face.
    ExpectLook(c.id, c.after ? kChecked : kIdle);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SetCheckMessage,
    ::testing::Values(SetCheckCase{"CheckedChecks", IDC_TEST_TOOL, false, BST_CHECKED, true},
                      SetCheckCase{"IndeterminateChecks", IDC_TEST_TOOL, false, BST_INDETERMINATE, true},
                      SetCheckCase{"ThreeUnchecks", IDC_TEST_TOOL, true, 3, false},
                      SetCheckCase{"UncheckedUnchecks", IDC_TEST_TOOL, true, BST_UNCHECKED, false},
                      SetCheckCase{"PushButtonIgnoresIt", IDC_TEST_CLEAR, false, BST_CHECKED, false}),
    [](const ::testing::TestParamInfo<SetCheckCase>& info) { return info.param.name; });

TEST_F(ShadeButtonOnScreen, ADoubleClickCountsAsTwoClicks)
{
    const POINT centre = m_dialog.CentreOf(IDC_TEST_TOOL);
    // Both clicks are sent before any message is pumped, so they come close enough together to
    // count as a double click.
    mouseinput::LeftClick(centre);
    mouseinput::LeftClick(centre);
    // Stops at two or more, and the exact count is asserted afterwards, so an extra click fails at
    // once instead of after the timeout.
    m_dialog.PumpUntil([&] { return m_dialog.m_clicks.size() >= 2; });
    ASSERT_EQ(2u, m_dialog.m_clicks.size());
    // Each click toggles: the first command sees the button checked, the second sees it unchecked
    // again.
    EXPECT_TRUE(m_dialog.m_clicks[0].checkedAtCommand);
    EXPECT_FALSE(m_dialog.m_clicks[1].checkedAtCommand);
}

TEST_F(ShadeButtonOnScreen, WithoutTheModalLoopsRoutingTheSecondClickIsLost)
{
    // The same double click dispatched without PreTranslateMessage: the
    // owner-drawn button reports a double click, not a second click.
    const POINT centre = m_dialog.CentreOf(IDC_TEST_TOOL);
    mouseinput::LeftClick(centre);
    mouseinput::LeftClick(centre);
    MSG msg;
    bool sawDoubleClick = false;
    // Runs its full 50 rounds of 10 ms, about half a second, without stopping early, so that a
    // late second command would still be counted.
    for (int round = 0; round < 50; ++round) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            sawDoubleClick |= msg.message == WM_LBUTTONDBLCLK;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
    EXPECT_TRUE(sawDoubleClick);
    EXPECT_EQ(1u, m_dialog.m_clicks.size());
}

struct PressCase {
    const char* name;
    UINT id;
    // Expected while the left button is down, before any command.
    Look held;
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

class HeldButton : public ShadeButtonOnScreen, public ::testing::WithParamInterface<PressCase> {};

TEST_P(HeldButton, OnlyPushButtonsPushTheirImageIn)
{
    const PressCase& c = GetParam();
    HoverOver(c.id);
    mouseinput::LeftDown(m_dialog.CentreOf(c.id));
    // Checked between press and release, since the look exists only then.
    ExpectLook(c.id, c.held);
    Screenshot(std::string("button_held_") + c.name);
    mouseinput::LeftUp(m_dialog.CentreOf(c.id));
    // The command comes with the release. The count of one also shows that the press alone did not
    // add a click.
    ASSERT_TRUE(m_dialog.PumpUntil([&] { return m_dialog.m_clicks.size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Buttons, HeldButton,
                         ::testing::Values(PressCase{"tool", IDC_TEST_TOOL, kCheckedHovered},  // image stays
                                           PressCase{"clear", IDC_TEST_CLEAR, kPushedIn},
                                           PressCase{"close", IDC_TEST_CLOSE, kPushedIn}),
                         [](const ::testing::TestParamInfo<PressCase>& info) { return info.param.name; });

// Sets system colours for the length of a test.
class SystemColours {
public:
    // Takes pairs of a COLOR_ index and its new colour. The change affects the whole desktop, not
    // just the test's windows, so an object should live no longer than the checks that need it.
    SystemColours(std::initializer_list<std::pair<int, COLORREF>> colours)
    {
        for (auto [element, colour] : colours) {
            m_elements.push_back(element);
            // Each old colour is read before SetSysColors runs, after the loop, so the destructor
            // has the real previous values.
            m_old.push_back(::GetSysColor(element));
            m_new.push_back(colour);
        }
        ::SetSysColors(static_cast<int>(m_elements.size()), m_elements.data(), m_new.data());
    }
    // As a destructor this also runs when a failed assertion leaves the scope early.
    ~SystemColours() { ::SetSysColors(static_cast<int>(m_elements.size()), m_elements.data(), m_old.data()); }
    // A copy would restore the colours a second time when it is destroyed, perhaps over a later
    // change.
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;

private:
    // The three vectors run in parallel: position i names one element, its old colour and its new
    // one. SetSysColors takes them as plain arrays of the same length.
    std::vector<int> m_elements;
    std::vector<COLORREF> m_old;
    std::vector<COLORREF> m_new;
};

TEST_F(ShadeButtonOnScreen, EdgesFollowASystemColourChangeWhileFacesKeepTheirColours)
{
    HoverOver(IDC_TEST_TOOL);
    m_dialog.Button(IDC_TEST_TOOL_2).SetCheck(true, true);
    // The pixel (1, 1) of the stored face serves as a sample, compared again under the changed
    // colours.
    const COLORREF faceBefore = FaceColour(m_dialog.Button(IDC_TEST_TOOL).HoverFace(), 1, 1);
    {
        // Highlight and shadow colour the edges. The button face colour is changed as well,
        // although no edge uses it, to show that the stored faces do not follow it.
        SystemColours colours{{COLOR_BTNHIGHLIGHT, RGB(255, 0, 0)},
                              {COLOR_BTNSHADOW, RGB(0, 128, 0)},
                              {COLOR_BTNFACE, RGB(0, 0, 255)}};
        // ExpectedPixel reads the new edge colours and the stored faces.
        ExpectLook(IDC_TEST_TOOL, kHovered);
        ExpectLook(IDC_TEST_TOOL_2, kChecked);
        EXPECT_EQ(faceBefore, FaceColour(m_dialog.Button(IDC_TEST_TOOL).HoverFace(), 1, 1));
        Screenshot("button_system_colours");
    }
    // The old colours are back after the scope, and the edges have to follow this second change
    // too.
    ExpectLook(IDC_TEST_TOOL, kHovered);
}

TEST_F(ShadeButtonOnScreen, TooltipIsABalloonOfFourHundredPixelsThatShowsWhileHovering)
{
    const CToolTipCtrl& tip = m_dialog.Button(IDC_TEST_CLEAR).GetToolTip();
    ASSERT_TRUE(::IsWindow(tip.GetSafeHwnd()));
    EXPECT_TRUE(tip.GetStyle() & TTS_BALLOON);
    EXPECT_EQ(400, ::SendMessageA(tip.GetSafeHwnd(), TTM_GETMAXTIPWIDTH, 0, 0));
    // The button is registered as a single tool, with the id 1 that GetText uses below.
    EXPECT_EQ(1, tip.GetToolCount());
    CWnd& clear = m_dialog.Button(IDC_TEST_CLEAR);
    const std::string shown = tip.GetText(&clear, 1);
    // Needed for the next check: an empty string is found at position 0 of any text.
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(0u, std::string(kLongTip).find(shown));  // read back cut to 80 characters

    // The system's own delay again (the dialog holds tips back for the looks).
    ::SendMessageA(tip.GetSafeHwnd(), TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(::GetDoubleClickTime(), 0));
    HoverOver(IDC_TEST_CLEAR);
    EXPECT_TRUE(m_dialog.PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
    Screenshot("button_tooltip");
    // The long tip, over 600 pixels on one line, is wrapped: the balloon is
    // no wider than 400 pixels of text plus its margins.
    RECT balloon;
    tip.GetWindowRect(&balloon);
    // The 400 pixels of text plus 40 for the margins on both sides.
    EXPECT_LE(balloon.right - balloon.left, 440);

    // A new text replaces the old one in the same tool; a null text is ignored.
    m_dialog.Button(IDC_TEST_CLEAR).SetTooltipText("Clear", true);
    m_dialog.Button(IDC_TEST_CLEAR).SetTooltipText(nullptr, true);
    EXPECT_EQ(1, tip.GetToolCount());
    // Shows both rules at once: the first call replaced the long text, and the null one left
    // "Clear" in place.
    EXPECT_EQ("Clear", tip.GetText(&clear, 1));
}

struct CancelCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*cancel)(ButtonTestDialog& dialog);
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class HoverCancelled : public ShadeButtonOnScreen, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(HoverCancelled, TheLightGoesOutAlthoughThePointerStays)
{
    ::SetFocus(m_dialog.GetDlgItem(IDC_TEST_TOOL));
    // The button holds the focus by now, so the cases that move the focus away really take it from
    // the lit button.
    HoverOver(IDC_TEST_TOOL);
    GetParam().cancel(m_dialog);
    // The pointer has not moved since HoverOver, so only the cancelling event can have cleared the
    // flag.
    EXPECT_TRUE(m_dialog.PumpUntil([&] { return !m_dialog.Button(IDC_TEST_TOOL).IsHovering(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Events, HoverCancelled,
    ::testing::Values(
        CancelCase{"CancelMode",
                   [](ButtonTestDialog& d) { d.Button(IDC_TEST_TOOL).SendMessage(WM_CANCELMODE); }},
        CancelCase{"FocusMovesOn", [](ButtonTestDialog& d) { ::SetFocus(d.GetDlgItem(IDC_TEST_TOOL_2)); }},
        CancelCase{"Disabled",
                   [](ButtonTestDialog& d) {
                       d.Button(IDC_TEST_TOOL).EnableWindow(FALSE);
                       // The focus goes on to the next tab stop.
                       EXPECT_EQ(d.GetDlgItem(IDC_TEST_TOOL_2), ::GetFocus());
                   }}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST_F(ShadeButtonOnScreen, TheDialogManagerMovesTheDefaultStyleAmongOwnerDrawnButtons)
{
    ShadeButton& tool = m_dialog.Button(IDC_TEST_TOOL);
    ShadeButton& tool2 = m_dialog.Button(IDC_TEST_TOOL_2);
    // With TRUE as the last argument, the first one is the handle of the control that gets the
    // focus. The dialog manager then moves the default style along, asking buttons for their
    // dialog code and sending BM_SETSTYLE.
    m_dialog.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tool.GetSafeHwnd()), TRUE);
    EXPECT_TRUE(tool.IsDefault());
    m_dialog.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tool2.GetSafeHwnd()), TRUE);
    EXPECT_TRUE(tool2.IsDefault());
    EXPECT_FALSE(tool.IsDefault());
    // BM_SETSTYLE would normally replace the button type. The type has to remain owner-drawn, so
    // the default state is kept apart from it and read through IsDefault().
    for (ShadeButton* button : {&tool, &tool2})
        EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button->GetStyle() & 0x1F);
    // The dialog manager learns from this answer which button is the default, so it has to agree
    // with IsDefault().
    EXPECT_TRUE(tool2.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(tool.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);

    // Types other than push and default push leave the default flag alone.
    tool2.SendMessage(BM_SETSTYLE, BS_AUTOCHECKBOX, TRUE);
    // The message asked for another type, yet both the flag and the owner-drawn type stay as they
    // were.
    EXPECT_TRUE(tool2.IsDefault());
    EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), tool2.GetStyle() & 0x1F);
}

TEST_F(ShadeButtonOnScreen, SetBitmapReportsWhatItCouldNotUse)
{
    ShadeButton& clear = m_dialog.Button(IDC_TEST_CLEAR);
    // A null bitmap is a valid request for no image, so it reports 0, not an error.
    EXPECT_EQ(0, clear.SetBitmap(nullptr, kMagenta));
    Look faceOnly = kIdle;
    faceOnly.hasImage = false;
    ExpectLook(IDC_TEST_CLEAR, faceOnly);

    // A bitmap already deleted: its size cannot be read.
    HBITMAP gone = MakeTestImage();
    ::DeleteObject(gone);
    EXPECT_EQ(1, clear.SetBitmap(gone, kMagenta));
    // Forces a repaint, so that the comparison sees what the button draws after the failed call
    // and not pixels left from before.
    clear.Invalidate();
    ExpectLook(IDC_TEST_CLEAR, faceOnly);

    EXPECT_EQ(0, clear.SetBitmap(MakeTestImage(), kMagenta));
    // The failed call has no lasting effect: a usable bitmap brings the image back.
    ExpectLook(IDC_TEST_CLEAR, kIdle);
}

}  // namespace
