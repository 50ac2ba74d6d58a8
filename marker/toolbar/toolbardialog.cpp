#include "toolbar/toolbardialog.h"

#include "res/toolbar/toolbar_ids.h"
#include "toolbar/dialogscale.h"

namespace {
const char kApplicationName[] = "Kelvo Screen marker";
// How far from the desktop's top-right corner the toolbar opens.
constexpr int kPlacementFromRight = 80;
constexpr int kPlacementFromTop = 40;

// The toolbar, of the size of `window`, with its top-left corner at
// `topLeft` has its centre on a monitor (and can be grabbed there).
bool IsPlaceOnAMonitor(POINT topLeft, const RECT& window)
{
    const POINT centre{topLeft.x + (window.right - window.left) / 2, topLeft.y + (window.bottom - window.top) / 2};
    return ::MonitorFromPoint(centre, MONITOR_DEFAULTTONULL) != nullptr;
}
}  // namespace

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
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CLOSE()
    ON_WM_SETCURSOR()
    ON_BN_CLICKED(IDC_MINIMIZE, OnMinimize)
END_MESSAGE_MAP()

ToolbarDialog::ToolbarDialog(ToolbarCommands& commands, CWnd* parent)
    : CDialog(IDD_TOOLBAR, parent), m_commands(commands)
{
}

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
}

BOOL ToolbarDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The pickers are painted at fixed pixels: give the controls the pixel
    // places they have at 96 DPI before the buttons size their faces.
    LayOutAtReferenceScale(m_hWnd);

    m_hIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_LUMBRA));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    SetupButton(m_btnClose, IDB_CLOSE, nullptr);
    SetupButton(m_btnMinimize, IDB_MINIMIZE, nullptr);
    SetupButton(m_btnRelease, IDB_ARROW, "Release mouse [right click, Esc, Ctrl+Alt+D]");
    SetupButton(m_btnHighlighter, IDB_HIGHLIGHTER, "Freehand highliter");
    SetupButton(m_btnLine, IDB_LINE, "Line");
    SetupButton(m_btnFilledRectangle, IDB_FILLED_RECTANGLE, "Full rectangle");
    SetupButton(m_btnRectangle, IDB_RECTANGLE, "Rectangle");
    SetupButton(m_btnFilledEllipse, IDB_FILLED_ELLIPSE, "Full ellipse");
    SetupButton(m_btnEllipse, IDB_ELLIPSE, "Ellipse");
    SetupButton(m_btnEraser, IDB_ERASER, "Eraser");
    SetupButton(m_btnClear, IDB_SCISSORS, "Clear [Ctrl+Alt+C]");

    // The canvas starts with the Release tool: show it, without selecting.
    SetCurrentToolButton(&m_btnRelease);

    for (RECT* area : {&m_rcPreview, &m_rcKeySwatch, &m_rcPalette, &m_rcWidths})
        ::OffsetRect(area, 6, 28);

    RECT toolbar, desktop;
    GetWindowRect(&toolbar);
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    SetWindowPos(HWND_TOPMOST, desktop.right - (toolbar.right - toolbar.left) - kPlacementFromRight,
                 desktop.top + kPlacementFromTop, 0, 0, SWP_NOSIZE);
    if (m_ptRestored && IsPlaceOnAMonitor(*m_ptRestored, toolbar))
        SetWindowPos(nullptr, m_ptRestored->x, m_ptRestored->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    ::SetWindowTextA(m_hWnd, kApplicationName);
    m_commands.ToolbarShown();
    return TRUE;
}

void ToolbarDialog::RestoreChoices(COLORREF color, int width, std::optional<POINT> topLeft)
{
    m_crCurrent = color;
    m_nCurrentWidth = width;
    m_ptRestored = topLeft;
}

void ToolbarDialog::SetupButton(ShadeButton& button, UINT bitmapId, LPCSTR tooltip)
{
    button.SetCheck(false, true);
    button.SetFlat(true, true);
    button.SetShade(ShadeScratched, 0, 30, 60, ::GetSysColor(COLOR_BTNFACE));
    if (bitmapId != 0) {
        HBITMAP bitmap = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId));
        if (bitmap)
            button.SetBitmap(bitmap, 0x00FF00FF);
    }
    button.SetTooltipBalloon();
    button.SetTooltipText(tooltip, true);
}

void ToolbarDialog::SetCurrentToolButton(ShadeButton* button)
{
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

void ToolbarDialog::OnClear() { m_commands.ClearAll(); }

void ToolbarDialog::OnMinimize() { ShowWindow(SW_MINIMIZE); }

void ToolbarDialog::OnCancel() { CDialog::OnCancel(); }

// The dialog manager turns a close request into the Cancel command.
void ToolbarDialog::OnClose() { Default(); }

BOOL ToolbarDialog::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }

HCURSOR ToolbarDialog::OnQueryDragIcon() { return m_hIcon; }

void ToolbarDialog::PickColor(COLORREF color)
{
    m_crCurrent = color;
    m_commands.SetPen(color, m_nCurrentWidth);
    InvalidateRect(&m_rcPreview, FALSE);
}

void ToolbarDialog::PickWidth(int width)
{
    m_nCurrentWidth = width;
    m_commands.SetPen(m_crCurrent, width);
    InvalidateRect(&m_rcPreview, FALSE);
    InvalidateRect(&m_rcWidths, FALSE);
}

PickerAreas ToolbarDialog::Areas() const { return {m_rcPreview, m_rcKeySwatch, m_rcPalette, m_rcWidths}; }

void ToolbarDialog::OnPaint()
{
    CPaintDC dc(this);
    if (::IsIconic(m_hWnd)) {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        RECT client;
        GetClientRect(&client);
        const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(dc, x, y, m_hIcon);
        return;
    }
    PaintPickers(dc, Areas(), m_crCurrent, m_nCurrentWidth);
}

void ToolbarDialog::OnLButtonDown(UINT, POINT point)
{
    const PickerHit hit = HitTestPickers(Areas(), point);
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
    m_ptDragOffset = {screen.x - window.left, screen.y - window.top};
    ::SetCapture(m_hWnd);
    Default();
}

void ToolbarDialog::OnMouseMove(UINT flags, POINT point)
{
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
    const bool dragged = m_ptDragOffset.x >= 0;
    m_ptDragOffset = {-1, -1};
    ::ReleaseCapture();
    Default();
    if (dragged && !::IsIconic(m_hWnd)) {
        RECT window;
        GetWindowRect(&window);
        m_commands.ToolbarMoved(POINT{window.left, window.top});
    }
}
