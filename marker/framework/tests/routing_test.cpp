// How messages reach control objects: binding with DDX_Control, notifications
// reflected from the parent, and the PreTranslateMessage walk of the modal loop.
#include "framework/afxwin.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kPushId = 100;
constexpr int kOwnerDrawId = 101;
// The dialog below creates no control with this id, so binding to it must find nothing.
constexpr int kMissingId = 999;

// The names of the objects offered a message, in order. All tests share it, so the fixture empties
// it before each one.
std::vector<std::string> g_log;

// A button that records what reaches it and whose answers a test can set beforehand: whether it
// keeps its click, swallows a message or supplies a brush.
class ProbeButton : public CButton {
public:
    explicit ProbeButton(const char* name) : m_pszName(name) {}

    BOOL m_bKeepClick = FALSE;
    BOOL m_bSwallow = FALSE;
    HBRUSH m_hBrush = nullptr;
    int m_nPreSubclass = 0;
    bool m_bRoutedAtPreSubclass = false;
    int m_nClicks = 0;
    int m_nDraws = 0;
    // Starts at a value that is no control colour kind, so a handler that never ran cannot pass
    // for one that did.
    UINT m_nCtlColorKind = ~0u;
    int m_nSysColorChanges = 0;

    BOOL PreTranslateMessage(MSG*) override
    {
        g_log.push_back(m_pszName);
        return m_bSwallow;
    }
    void DrawItem(LPDRAWITEMSTRUCT) override { ++m_nDraws; }

protected:
    void PreSubclassWindow() override
    {
        ++m_nPreSubclass;
        // Notes whether the handle already leads to this object at this moment; the binding test
        // expects that it does not yet.
        m_bRoutedAtPreSubclass = CWnd::FromHandlePermanent(m_hWnd) != nullptr;
    }
    // TRUE keeps the notification from the parent, FALSE lets the parent handle it too.
    BOOL OnClicked()
    {
        ++m_nClicks;
        return m_bKeepClick;
    }
    void OnSysColorChange()
    {
        ++m_nSysColorChanges;
        Default();
    }
    // A null brush counts as no answer, and the parent then supplies its own.
    HBRUSH CtlColor(CDC*, UINT kind)
    {
        m_nCtlColorKind = kind;
        return m_hBrush;
    }
    DECLARE_MESSAGE_MAP()

private:
    const char* m_pszName;
};

BEGIN_MESSAGE_MAP(ProbeButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(IDD_CURSOR_WINDOW) {}

    ProbeButton m_btnPush{"push"};
    ProbeButton m_btnOwnerDraw{"ownerdraw"};
    ProbeButton m_btnMissing{"missing"};
    int m_nCommands = 0;

    BOOL OnInitDialog() override
    {
        // The template lacks these buttons, so they are made here, before the base call that binds
        // them to the members. Id 100 lands at x = 4 and id 101 at 44; at 36 pixels wide they do
        // not overlap. For a child window the menu argument carries the control id.
        for (auto [id, style] : {std::pair<int, DWORD>{kPushId, BS_PUSHBUTTON},
                                 std::pair<int, DWORD>{kOwnerDrawId, BS_OWNERDRAW}})
            ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | style, 4 + id % 2 * 40, 4, 36, 20,
                              m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleA(nullptr), nullptr);
        return CDialog::OnInitDialog();
    }
    BOOL PreTranslateMessage(MSG*) override
    {
        g_log.push_back("dialog");
        return FALSE;
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, kPushId, m_btnPush);
        DDX_Control(dx, kOwnerDrawId, m_btnOwnerDraw);
        DDX_Control(dx, kMissingId, m_btnMissing);
    }
    // Counts the clicks that get past the button to the parent.
    void OnPush() { ++m_nCommands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
    ON_BN_CLICKED(kPushId, OnPush)
END_MESSAGE_MAP()

class Routing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here also skips the test body, so the tests can rely on a created
        // dialog.
        g_log.clear();
        ASSERT_TRUE(m_dialog.Create(IDD_CURSOR_WINDOW));
    }
    ProbeDialog m_dialog;
};

TEST_F(Routing, DdxControlAttachesOnceAndRunsPreSubclassWindowFirst)
{
    EXPECT_EQ(m_dialog.GetDlgItem(kPushId), m_dialog.m_btnPush.GetSafeHwnd());
    EXPECT_EQ(&m_dialog.m_btnPush, CWnd::FromHandlePermanent(m_dialog.GetDlgItem(kPushId)));
    EXPECT_EQ(1, m_dialog.m_btnPush.m_nPreSubclass);
    EXPECT_FALSE(m_dialog.m_btnPush.m_bRoutedAtPreSubclass);
    // Runs the data exchange a second time; a control that is already bound must not be attached
    // again, so the count stays at 1.
    m_dialog.UpdateData(FALSE);
    EXPECT_EQ(1, m_dialog.m_btnPush.m_nPreSubclass);
    // A control the template does not have leaves its member unattached.
    EXPECT_EQ(nullptr, m_dialog.m_btnMissing.GetSafeHwnd());
    EXPECT_EQ(0, m_dialog.m_btnMissing.m_nPreSubclass);
}

struct ClickCase {
    BOOL keepClick;
    int parentCommands;
};

class ReflectedClick : public Routing, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ReflectedClick, TheControlSeesItsClickFirstAndMayKeepItFromTheParent)
{
    m_dialog.m_btnPush.m_bKeepClick = GetParam().keepClick;
    // BM_CLICK makes the button notify its parent with WM_COMMAND. The parent first reflects that
    // to the button object and runs its own OnPush only if the button's handler returned FALSE.
    m_dialog.m_btnPush.SendMessage(BM_CLICK);
    EXPECT_EQ(1, m_dialog.m_btnPush.m_nClicks);
    EXPECT_EQ(GetParam().parentCommands, m_dialog.m_nCommands);
}

// Kept by the button, the click gives the parent 0 commands; otherwise it gives 1.
INSTANTIATE_TEST_SUITE_P(Results, ReflectedClick, ::testing::Values(ClickCase{FALSE, 1}, ClickCase{TRUE, 0}));

TEST_F(Routing, ControlColourIsAnsweredByTheControlsBrushWithTheKindOfRequest)
{
    CBrush brush(RGB(1, 2, 3));
    // The button only borrows the handle; `brush` owns it and has to outlive the requests below.
    m_dialog.m_btnPush.m_hBrush = brush;
    HDC dc = ::GetDC(m_dialog.GetSafeHwnd());
    struct Case {
        UINT message;
        UINT kind;
    };
    // The kind is the distance of the message from WM_CTLCOLORMSGBOX: 0x135 - 0x132 = 3 for a
    // button and 0x138 - 0x132 = 6 for a static control.
    for (const Case& c : {Case{WM_CTLCOLORBTN, CTLCOLOR_BTN}, Case{WM_CTLCOLORSTATIC, CTLCOLOR_STATIC}}) {
        const LRESULT result =
            m_dialog.SendMessage(c.message, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(m_dialog.m_btnPush.GetSafeHwnd()));
        EXPECT_EQ(reinterpret_cast<LRESULT>(static_cast<HBRUSH>(brush)), result);
        EXPECT_EQ(c.kind, m_dialog.m_btnPush.m_nCtlColorKind);
    }
    // No brush from the control: the dialog answers as usual.
    m_dialog.m_btnPush.m_hBrush = nullptr;
    const LRESULT result = m_dialog.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                reinterpret_cast<LPARAM>(m_dialog.m_btnPush.GetSafeHwnd()));
    EXPECT_NE(reinterpret_cast<LRESULT>(static_cast<HBRUSH>(brush)), result);
    ::ReleaseDC(m_dialog.GetSafeHwnd(), dc);
}

TEST_F(Routing, AnOwnerDrawnButtonPaintsItselfThroughTheParentsDrawItem)
{
    // The window has to be visible, since a hidden one is not painted and its button would get no
    // draw request.
    m_dialog.ShowWindow(SW_SHOWNOACTIVATE);
    m_dialog.UpdateWindow();
    EXPECT_GE(m_dialog.m_btnOwnerDraw.m_nDraws, 1);
    // This button has the plain push style and draws itself, so the parent receives no WM_DRAWITEM
    // for it.
    EXPECT_EQ(0, m_dialog.m_btnPush.m_nDraws);
}

TEST_F(Routing, TheDialogPassesASystemColourChangeOnToItsControls)
{
    // Windows sends this message to top-level windows only, so the controls depend on the dialog
    // for it. Exactly 1 also rules out passing it on twice.
    m_dialog.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(1, m_dialog.m_btnPush.m_nSysColorChanges);
    EXPECT_EQ(1, m_dialog.m_btnOwnerDraw.m_nSysColorChanges);
}

// One walk: where the message is aimed, whether the button swallows it, who must be asked in which
// order, and the result.
struct WalkCase {
    const char* name;
    int target;  // control id, 0 for the dialog, -1 for no window
    BOOL swallow;
    std::vector<std::string> offered;
    BOOL handled;
};

// Lets the test library show a failing case by its name instead of its raw bytes.
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class PreTranslateWalk : public Routing, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PreTranslateWalk, OffersTheMessageFromItsWindowUpToTheDialog)
{
    const WalkCase& c = GetParam();
    m_dialog.m_btnPush.m_bSwallow = c.swallow;
    // The message is built by hand and never queued. The walk picks its route by `hwnd` alone, and
    // the probes do not look at the rest.
    MSG msg{};
    msg.message = WM_MOUSEMOVE;
    msg.hwnd = c.target > 0    ? m_dialog.GetDlgItem(c.target)
               : c.target == 0 ? m_dialog.GetSafeHwnd()
                               : nullptr;
    EXPECT_EQ(c.handled, CWnd::WalkPreTranslateTree(m_dialog.GetSafeHwnd(), &msg));
    // The order counts as well as the names: the button comes before its parent.
    EXPECT_EQ(c.offered, g_log);
}

// The walk asks the windows below the dialog first and the dialog once at the end. A swallowed
// message therefore never reaches the dialog, one aimed at the dialog is offered to it once and
// not twice, and one without a window still gets there.
INSTANTIATE_TEST_SUITE_P(Targets, PreTranslateWalk,
                         ::testing::Values(WalkCase{"Control", kPushId, FALSE, {"push", "dialog"}, FALSE},
                                           WalkCase{"ControlHandlesIt", kPushId, TRUE, {"push"}, TRUE},
                                           WalkCase{"Dialog", 0, FALSE, {"dialog"}, FALSE},
                                           WalkCase{"ThreadMessage", -1, FALSE, {"dialog"}, FALSE}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

}  // namespace
