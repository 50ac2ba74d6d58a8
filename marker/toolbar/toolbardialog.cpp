/*
 * Shows the floating toolbar and turns what is done on it into calls on ToolbarCommands.
 * OnInitDialog attaches the controls, lays them out for the window's DPI and then places the
 * window; a place given to RestoreChoices counts only if it arrives earlier. Tool handlers go
 * through SelectTool, which moves the check mark and then passes the tool on. A press on the
 * dialog's own surface is either a picker hit, which sends the pen, or the start of a drag that
 * OnMouseMove carries on and OnLButtonUp ends. Painting and hit testing share m_pickers, which
 * LayOut renews for a new DPI.
 */
#include "toolbar/toolbardialog.h"

#include "framework/displayscale.h"
#include "framework/edgekeepingscale.h"
#include "res/toolbar/toolbar_ids.h"
#include "toolbar/toolbarkeys.h"
#include "toolbar/toolbarmenu.h"

#include <algorithm>
#include <iterator>

namespace {
const char kApplicationName[] = "Kelvo Screen marker";
// How far from the primary monitor's top-right corner the toolbar opens.
constexpr int kPlacementFromRight = 80;
constexpr int kPlacementFromTop = 40;
// The buttons' pictures are drawn 16 pixels square for 96 DPI.
constexpr int kPictureSize = 16;
// Magenta as a COLORREF (red and blue full, no green): picture pixels of exactly this colour let
// the button's face show through.
constexpr COLORREF kPictureTransparent = 0x00FF00FF;

// The toolbar, of the size of `window`, with its top-left corner at
// `topLeft` has its centre on a monitor (and can be grabbed there).
bool IsPlaceOnAMonitor(POINT topLeft, const RECT& window)
{
    // The centre decides, so a toolbar hanging partly over a screen edge still counts as placed:
    // at (-100, 0) and 300 wide, its centre is at x = 50.
    const POINT centre{topLeft.x + (window.right - window.left) / 2,
                       topLeft.y + (window.bottom - window.top) / 2};
    return ::MonitorFromPoint(centre, MONITOR_DEFAULTTONULL) != nullptr;
}
}  // namespace

// A new tool needs an entry here, a DDX_Control line, a row in s_buttons and a case in ChooseTool.
// IDCANCEL has no entry because CDialog routes it to the virtual OnCancel.
BEGIN_MESSAGE_MAP(ToolbarDialog, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_LBUTTONDOWN()
    ON_BN_CLICKED(IDC_RELEASE, OnRelease)
    ON_BN_CLICKED(IDC_HIGHLIGHTER, OnHighlighter)
    ON_BN_CLICKED(IDC_LINE, OnLine)
    ON_BN_CLICKED(IDC_FILLED_RECTANGLE, OnFilledRectangle)
    ON_BN_CLICKED(IDC_RECTANGLE, OnRectangle)
    ON_BN_CLICKED(IDC_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_ELLIPSE, OnEllipse)
    ON_BN_CLICKED(IDC_FILLED_ELLIPSE, OnFilledEllipse)
    ON_BN_CLICKED(IDC_ERASER, OnEraser)
    ON_BN_CLICKED(IDC_ARROW_TOOL, OnArrow)
    ON_BN_CLICKED(IDC_TEXT_TOOL, OnText)
    ON_BN_CLICKED(IDC_VANISHING_INK, OnVanishingInk)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CLOSE()
    ON_WM_SETCURSOR()
    ON_BN_CLICKED(IDC_MINIMIZE, OnMinimize)
    ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
    ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
END_MESSAGE_MAP()

// Every button with its picture and tooltip, in the order they are set up.
struct ToolbarDialog::ButtonSetup {
    // A pointer to member, so one static table serves the dialog's own buttons through
    // this->*button.
    ShadeButton ToolbarDialog::*button;
    UINT bitmapId;
    // Null for a button without a tooltip; SetTooltipText returns early on it.
    LPCSTR tooltip;
};

const ToolbarDialog::ButtonSetup ToolbarDialog::s_buttons[] = {
    {&ToolbarDialog::m_btnClose, IDB_CLOSE, nullptr},
    {&ToolbarDialog::m_btnMinimize, IDB_MINIMIZE, nullptr},
    {&ToolbarDialog::m_btnRelease, IDB_ARROW, "Release mouse [right click, Esc, Ctrl+Alt+D]"},
    {&ToolbarDialog::m_btnHighlighter, IDB_HIGHLIGHTER, "Freehand highliter [Ctrl+wheel: width]"},
    {&ToolbarDialog::m_btnLine, IDB_LINE, "Line [Shift: 45-degree steps, Ctrl+wheel: width]"},
    {&ToolbarDialog::m_btnFilledRectangle, IDB_FILLED_RECTANGLE, "Full rectangle [Shift: square]"},
    {&ToolbarDialog::m_btnRectangle, IDB_RECTANGLE, "Rectangle [Shift: square, Ctrl+wheel: width]"},
    {&ToolbarDialog::m_btnFilledEllipse, IDB_FILLED_ELLIPSE, "Full ellipse [Shift: circle]"},
    {&ToolbarDialog::m_btnEllipse, IDB_ELLIPSE, "Ellipse [Shift: circle, Ctrl+wheel: width]"},
    {&ToolbarDialog::m_btnEraser, IDB_ERASER, "Eraser [Ctrl+wheel: width]"},
    {&ToolbarDialog::m_btnArrow, IDB_ARROW_TOOL, "Arrow [Shift: 45-degree steps, Ctrl+wheel: width]"},
    {&ToolbarDialog::m_btnText, IDB_TEXT_TOOL,
     "Text [click, type; Enter: done, Shift+Enter: new line, Esc: cancel; Ctrl+wheel: size]"},
    {&ToolbarDialog::m_btnVanishingInk, IDB_VANISHING_INK,
     "Vanishing ink, gone 2 s after drawing [Ctrl+wheel: width]"},
    {&ToolbarDialog::m_btnClear, IDB_SCISSORS, "Clear [Ctrl+Alt+C]"},
};

// Keeps only a reference: `commands` must outlive the dialog.
ToolbarDialog::ToolbarDialog(ToolbarCommands& commands, CWnd* parent)
    : CDialog(IDD_TOOLBAR, parent), m_commands(commands)
{
}

// Attaching a control subclasses it, and that is when HoverButton reads the template's style to
// learn whether it is a check box. The tool buttons depend on this, since SetCheck changes nothing
// on other buttons.
void ToolbarDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_btnClose);
    DDX_Control(dx, IDC_MINIMIZE, m_btnMinimize);
    DDX_Control(dx, IDC_PICKER_FRAME, m_stcPickerFrame);
    DDX_Control(dx, IDC_RELEASE, m_btnRelease);
    DDX_Control(dx, IDC_ERASER, m_btnEraser);
    DDX_Control(dx, IDC_CLEAR, m_btnClear);
    DDX_Control(dx, IDC_HIGHLIGHTER, m_btnHighlighter);
    DDX_Control(dx, IDC_LINE, m_btnLine);
    DDX_Control(dx, IDC_FILLED_RECTANGLE, m_btnFilledRectangle);
    DDX_Control(dx, IDC_RECTANGLE, m_btnRectangle);
    DDX_Control(dx, IDC_ELLIPSE, m_btnEllipse);
    DDX_Control(dx, IDC_FILLED_ELLIPSE, m_btnFilledEllipse);
    DDX_Control(dx, IDC_ARROW_TOOL, m_btnArrow);
    DDX_Control(dx, IDC_TEXT_TOOL, m_btnText);
    DDX_Control(dx, IDC_VANISHING_INK, m_btnVanishingInk);
}

BOOL ToolbarDialog::OnInitDialog()
{
    // The base call comes first because it runs DoDataExchange; before that the button members
    // have no windows to set up.
    CDialog::OnInitDialog();
    // The pickers are painted at fixed positions of the 96-DPI pixel layout,
    // scaled: the controls follow that layout, not the font the dialog
    // manager sized them by. The dialog manager must not rescale them on
    // its own either.
    m_layout.Capture(m_hWnd);
    KeepDialogFromRescalingItself(m_hWnd);

    // An icon from LoadIcon is shared, so nothing here destroys it. The handle is kept for
    // OnQueryDragIcon and for painting while minimised.
    m_hIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_LUMBRA));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    for (const ButtonSetup& setup : s_buttons)
        SetupButton(this->*setup.button, setup.tooltip);
    // Needs the layout captured above, and must come before the placing below, which measures the
    // window.
    LayOut(GetWindowDpi(m_hWnd));

    // The canvas starts with the Release tool: show it, without selecting.
    SetCurrentToolButton(&m_btnRelease);

    // Done even when a place was restored: it makes the window topmost, and it is the fallback if
    // the restored place is refused. The second move leaves the z-order alone, so topmost stays.
    MoveToStartPosition();
    RECT toolbar;
    GetWindowRect(&toolbar);
    if (m_ptRestored && IsPlaceOnAMonitor(*m_ptRestored, toolbar))
        SetWindowPos(nullptr, m_ptRestored->x, m_ptRestored->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    ::SetWindowTextA(m_hWnd, kApplicationName);
    // Comes last, when the toolbar is laid out, placed and titled and its Release button is
    // checked.
    m_commands.ToolbarShown();
    return TRUE;
}

void ToolbarDialog::MoveToStartPosition()
{
    RECT toolbar;
    GetWindowRect(&toolbar);
    const RECT primary = m_commands.GetPrimaryMonitorRect();
    // Measured from the toolbar's right edge: with a primary monitor ending at 1920 and a toolbar
    // 300 wide, the left edge lands at 1920 - 300 - 80 = 1540. The two distances are plain pixels,
    // not scaled by DPI.
    SetWindowPos(HWND_TOPMOST, primary.right - (toolbar.right - toolbar.left) - kPlacementFromRight,
                 primary.top + kPlacementFromTop, 0, 0, SWP_NOSIZE);
}

// Only stores the values and sends no SetPen. The pen is read at the first paint, the place in
// OnInitDialog; an empty `topLeft` leaves the toolbar at its start position.
void ToolbarDialog::RestoreChoices(COLORREF color, int width, std::optional<POINT> topLeft)
{
    m_crCurrent = color;
    m_nCurrentWidth = width;
    m_ptRestored = topLeft;
}

// The face and the picture come with the layout, which sizes the button.
void ToolbarDialog::SetupButton(ShadeButton& button, LPCSTR tooltip)
{
    button.SetCheck(false, true);
    button.SetFlat(true, true);
    button.SetTooltipBalloon();
    button.SetTooltipText(tooltip, true);
}

// The face is generated for the button's size; the picture is made larger
// pixel for pixel, so its edges stay sharp.
void ToolbarDialog::ScaleButton(ShadeButton& button, UINT bitmapId, UINT dpi)
{
    button.SetShade(ShadeScratched, 0, 30, 60, ::GetSysColor(COLOR_BTNFACE));
    if (bitmapId == 0)
        return;
    CBitmap picture;
    // If the picture cannot be loaded, the button keeps the one it had.
    if (!picture.LoadBitmap(bitmapId))
        return;
    const int size = ScaleToDpi(kPictureSize, dpi);
    CBitmap scaled = ScaleBitmapKeepingEdges(picture, size, size);
    // Detach gives the handle up, so `scaled` does not delete on leaving the bitmap the button
    // goes on drawing with.
    button.SetBitmap(static_cast<HBITMAP>(scaled.Detach()), kPictureTransparent);
}

void ToolbarDialog::LayOut(UINT dpi)
{
    m_layout.Apply(dpi);
    // Renewed together with the controls, so that clicks are tested against the same rectangles
    // that get painted.
    m_pickers = PickerLayoutAt(dpi);
    for (const ButtonSetup& setup : s_buttons)
        ScaleButton(this->*setup.button, setup.bitmapId, dpi);
    Invalidate(TRUE);
}

// A right click anywhere on the toolbar, or the menu key (then the menu
// opens at the pointer).
LRESULT ToolbarDialog::OnContextMenu(WPARAM, LPARAM lParam)
{
    // The casts to short keep the sign of coordinates on monitors left of or above the primary
    // one: a low word of 0xFF38 is -200, not 65336.
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // The menu key sends -1 for the whole parameter. The second test also catches it when only the
    // lower 32 bits are set, which gives -1 in both words.
    if (lParam == static_cast<LPARAM>(-1) || (at.x == -1 && at.y == -1))
        ::GetCursorPos(&at);
    ShowToolbarMenu(GetSafeHwnd(), m_commands, at);
    return 0;
}

LRESULT ToolbarDialog::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    // The new DPI is in the low word. Laying out first settles the size, so the move below changes
    // the position alone.
    LayOut(LOWORD(wParam));
    // The system's suggestion keeps the toolbar where the user put it; the
    // size is the layout's own.
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (suggested)
        SetWindowPos(nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void ToolbarDialog::SetCurrentToolButton(ShadeButton* button)
{
    // Unchecking before checking also covers a click on the current tool: HoverButton's click
    // handling has already flipped its check off, and the last line turns it on again.
    if (m_pCurrentToolButton)
        m_pCurrentToolButton->SetCheck(false, true);
    m_pCurrentToolButton = button;
    button->SetCheck(true, true);
}

void ToolbarDialog::SelectTool(ShadeButton& button, ToolKind tool)
{
    SetCurrentToolButton(&button);
    m_commands.SelectTool(tool);
}

// Runs the same handlers as the clicks, so the checked button and the selected tool stay in step.
// A value without a case changes nothing.
void ToolbarDialog::ChooseTool(ToolKind tool)
{
    switch (tool) {
    case ToolRelease: OnRelease(); break;
    case ToolEraser: OnEraser(); break;
    case ToolHighlighter: OnHighlighter(); break;
    case ToolLine: OnLine(); break;
    case ToolRectangle: OnRectangle(); break;
    case ToolFilledRectangle: OnFilledRectangle(); break;
    case ToolEllipse: OnEllipse(); break;
    case ToolFilledEllipse: OnFilledEllipse(); break;
    case ToolArrow: OnArrow(); break;
    case ToolText: OnText(); break;
    case ToolVanishing: OnVanishingInk(); break;
    }
}

void ToolbarDialog::OnRelease() { SelectTool(m_btnRelease, ToolRelease); }
void ToolbarDialog::OnHighlighter() { SelectTool(m_btnHighlighter, ToolHighlighter); }
void ToolbarDialog::OnLine() { SelectTool(m_btnLine, ToolLine); }
void ToolbarDialog::OnEraser() { SelectTool(m_btnEraser, ToolEraser); }
void ToolbarDialog::OnFilledRectangle() { SelectTool(m_btnFilledRectangle, ToolFilledRectangle); }
void ToolbarDialog::OnRectangle() { SelectTool(m_btnRectangle, ToolRectangle); }
void ToolbarDialog::OnEllipse() { SelectTool(m_btnEllipse, ToolEllipse); }
void ToolbarDialog::OnFilledEllipse() { SelectTool(m_btnFilledEllipse, ToolFilledEllipse); }
void ToolbarDialog::OnArrow() { SelectTool(m_btnArrow, ToolArrow); }
void ToolbarDialog::OnText() { SelectTool(m_btnText, ToolText); }
void ToolbarDialog::OnVanishingInk() { SelectTool(m_btnVanishingInk, ToolVanishing); }

void ToolbarDialog::OnClear() { m_commands.ClearAll(); }

void ToolbarDialog::OnMinimize() { ShowWindow(SW_MINIMIZE); }

// Reached by the close button, which is bound to IDCANCEL, by Escape, and by a close request
// passed on in OnClose.
void ToolbarDialog::OnCancel() { CDialog::OnCancel(); }

// The modal loop offers every message of the thread here: only the
// toolbar's own keys are looked at.
BOOL ToolbarDialog::PreTranslateMessage(MSG* msg)
{
    // Messages for windows outside the toolbar go on untouched; returning TRUE further down
    // swallows the key.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    const bool onCommandButton = msg->hwnd == m_btnClear.GetSafeHwnd() ||
                                 msg->hwnd == m_btnClose.GetSafeHwnd() ||
                                 msg->hwnd == m_btnMinimize.GetSafeHwnd();
    return ToolbarDropsKey(*msg, onCommandButton);
}

// The dialog manager turns a close request into the Cancel command.
void ToolbarDialog::OnClose() { Default(); }

BOOL ToolbarDialog::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }

HCURSOR ToolbarDialog::OnQueryDragIcon() { return m_hIcon; }

void ToolbarDialog::PickColor(COLORREF color)
{
    m_crCurrent = color;
    m_commands.SetPen(color, m_nCurrentWidth);
    InvalidateRect(&m_pickers.rcPreview, FALSE);
}

// Sends the new width with the current colour, as the pen is set as a pair. The preview and the
// widths are repainted, the colours are not.
void ToolbarDialog::PickWidth(int width)
{
    m_nCurrentWidth = width;
    m_commands.SetPen(m_crCurrent, width);
    InvalidateRect(&m_pickers.rcPreview, FALSE);
    InvalidateRect(&m_pickers.rcWidths, FALSE);
}

void ToolbarDialog::StepWidth(int steps)
{
    const int count = static_cast<int>(std::size(g_nPenWidths));
    int index = 0;
    // Finds the first sample not narrower than the current width, or the last one if there is
    // none, so a width between two samples counts as the wider.
    while (index < count - 1 && g_nPenWidths[index] < m_nCurrentWidth)
        ++index;
    // Clamped, not wrapped: with five samples, index 3 and 4 steps give 7, held at 4; index 1 and
    // -3 steps give -2, held at 0.
    PickWidth(g_nPenWidths[std::clamp(index + steps, 0, count - 1)]);
}

void ToolbarDialog::OnPaint()
{
    CPaintDC dc(this);
    if (::IsIconic(m_hWnd)) {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        RECT client;
        GetClientRect(&client);
        // Centres the icon, with the odd pixel rounded up: a client 35 wide and an icon of 32 give
        // (35 - 32 + 1) / 2 = 2.
        const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(dc, x, y, m_hIcon);
        return;
    }
    PaintPickers(dc, m_pickers, m_crCurrent, m_nCurrentWidth);
}

void ToolbarDialog::OnLButtonDown(UINT, POINT point)
{
    // A picker hit returns before the drag is set up, so m_ptDragOffset stays negative and the
    // release reports no move.
    const PickerHit hit = HitTestPickers(m_pickers, point);
    if (hit.kind == PickerHit::Kind::Color) {
        PickColor(hit.color);
        return;
    }
    if (hit.kind == PickerHit::Kind::Width) {
        PickWidth(hit.width);
        return;
    }
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    RECT window;
    GetWindowRect(&window);
    // Where in the window it was grabbed, in screen terms because client coordinates shift as the
    // window moves. Grabbed at (500, 300) with the corner at (460, 280), the offset is (40, 20); a
    // pointer at (510, 305) then puts the corner at (470, 285).
    m_ptDragOffset = {screen.x - window.left, screen.y - window.top};
    ::SetCapture(m_hWnd);
    Default();
}

void ToolbarDialog::OnMouseMove(UINT flags, POINT point)
{
    // A negative x means no drag. A move without the left button clears the offset, which ends a
    // drag whose release did not arrive here.
    if ((flags & MK_LBUTTON) && m_ptDragOffset.x >= 0) {
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        SetWindowPos(nullptr, screen.x - m_ptDragOffset.x, screen.y - m_ptDragOffset.y, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE);
    } else {
        m_ptDragOffset = {-1, -1};
    }
    Default();
}

void ToolbarDialog::OnLButtonUp(UINT, POINT)
{
    // Read before the offset is reset, which would erase the answer.
    const bool dragged = m_ptDragOffset.x >= 0;
    m_ptDragOffset = {-1, -1};
    ::ReleaseCapture();
    Default();
    // A minimised window's rectangle is not a place worth remembering, so it is not reported.
    if (dragged && !::IsIconic(m_hWnd)) {
        RECT window;
        GetWindowRect(&window);
        m_commands.ToolbarMoved(POINT{window.left, window.top});
    }
}
