/*
 * Runs a modeless dialog with five shaded buttons, plus the pumping and geometry helpers that
 * tests drive it with. Open creates the window; during initialisation the button objects are tied
 * to their controls, sized in pixels and then given a face, an image and a tooltip. Record keeps a
 * list of clicks with the checked state of each. Posted messages and mouse input are handled while
 * a Pump method runs, so a test has to pump between moving the mouse and looking at the result.
 */
#include "widgets/tests/buttontestdialog.h"

#include "res/toolbar/toolbar_ids.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(ButtonTestDialog, CDialog)
    ON_BN_CLICKED(IDC_TEST_TOOL, OnTool)
    ON_BN_CLICKED(IDC_TEST_TOOL_2, OnTool2)
    ON_BN_CLICKED(IDC_TEST_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_TEST_CLOSE, OnClose)
    ON_BN_CLICKED(IDC_TEST_DEFAULT, OnDefault)
END_MESSAGE_MAP()

namespace {

struct Placement {
    UINT id;
    RECT rect;  // dialog client pixels: the toolbar's three button sizes
};

const Placement kPlacements[] = {
    {IDC_TEST_TOOL, {8, 8, 38, 28}},        // 30 x 20
    {IDC_TEST_TOOL_2, {44, 8, 74, 28}},     // 30 x 20
    {IDC_TEST_CLEAR, {80, 8, 113, 28}},     // 33 x 20
    {IDC_TEST_CLOSE, {120, 10, 138, 26}},   // 18 x 16
    {IDC_TEST_DEFAULT, {146, 8, 176, 28}},  // 30 x 20
};

}  // namespace

ButtonTestDialog::ButtonTestDialog() : CDialog(IDD_BUTTON_TEST) {}

void ButtonTestDialog::Open()
{
    Create(IDD_BUTTON_TEST);
    // Topmost, because the buttons' looks are read off the screen, where another window could
    // cover them.
    SetWindowPos(HWND_TOPMOST, kOrigin.x, kOrigin.y, 190, 60, SWP_SHOWWINDOW);
    UpdateWindow();
    Pump();
}

void ButtonTestDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_TEST_TOOL, m_btnTool);
    DDX_Control(dx, IDC_TEST_TOOL_2, m_btnTool2);
    DDX_Control(dx, IDC_TEST_CLEAR, m_btnClear);
    DDX_Control(dx, IDC_TEST_CLOSE, m_btnClose);
    DDX_Control(dx, IDC_TEST_DEFAULT, m_btnDefault);
}

BOOL ButtonTestDialog::OnInitDialog()
{
    // Has to come before the setup below, which needs the button objects tied to their windows.
    CDialog::OnInitDialog();
    // Template positions are in dialog units, which depend on the font, so exact pixel sizes are
    // set here. This must precede SetupButton, because SetShade generates the faces for the window
    // size it finds.
    for (const Placement& placement : kPlacements) {
        const RECT& r = placement.rect;
        ::SetWindowPos(GetDlgItem(placement.id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const bool test = UseTestImage();
    // Id 0 makes SetupButton draw the test image instead of loading a resource.
    SetupButton(m_btnClose, test ? 0 : IDB_CLOSE, nullptr);
    SetupButton(m_btnTool, test ? 0 : IDB_LINE, "Line");
    SetupButton(m_btnTool2, test ? 0 : IDB_ELLIPSE, "Ellipse");
    SetupButton(m_btnClear, test ? 0 : IDB_SCISSORS, kLongTip);
    SetupButton(m_btnDefault, test ? 0 : IDB_ARROW, "Default");
    return TRUE;
}

void ButtonTestDialog::SetupButton(ShadeButton& button, UINT bitmapId, LPCSTR tooltip)
{
    button.SetCheck(false, true);
    button.SetFlat(true, true);
    // Granularity 0, hover 30 percent toward the highlight, and a 60 percent tint toward the face
    // colour, which flattens the ramp: a shadow of 160 with a face of 240 becomes (240 * 60 + 160
    // * 40) / 100 = 208.
    button.SetShade(ShadeScratched, 0, 30, 60, ::GetSysColor(COLOR_BTNFACE));
    HBITMAP bitmap =
        bitmapId ? ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId)) : MakeTestImage();
    if (bitmap)
        button.SetBitmap(bitmap, kMagenta);
    button.SetTooltipBalloon();
    button.SetTooltipText(tooltip, true);
    // A balloon's stem covers the top of its button, and the tests read the
    // buttons' looks off the screen while the pointer rests on them: on a
    // slow machine the tip would come up first (see kTipDelayMs).
    ::SendMessageA(button.GetToolTip().GetSafeHwnd(), TTM_SETDELAYTIME, TTDT_INITIAL,
                   MAKELPARAM(kTipDelayMs, 0));
}

// In check-box mode the toggle comes before the parent's handler, so a call from that handler
// records the new state.
void ButtonTestDialog::Record(UINT id) { m_clicks.push_back(Click{id, Button(id).GetCheck()}); }

ShadeButton& ButtonTestDialog::Button(UINT id)
{
    switch (id) {
    case IDC_TEST_TOOL: return m_btnTool;
    case IDC_TEST_TOOL_2: return m_btnTool2;
    case IDC_TEST_CLEAR: return m_btnClear;
    case IDC_TEST_CLOSE: return m_btnClose;
    // An unknown id also ends up at the default button.
    default: return m_btnDefault;
    }
}

RECT ButtonTestDialog::ScreenRectOf(UINT id) const
{
    RECT rect;
    ::GetWindowRect(GetDlgItem(id), &rect);
    return rect;
}

POINT ButtonTestDialog::CentreOf(UINT id) const
{
    const RECT rect = ScreenRectOf(id);
    // A button from x = 108 to 138 on the screen gives 123.
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

POINT ButtonTestDialog::EmptySpot() const
{
    // Client coordinates below every button: the lowest edge in kPlacements is 28.
    POINT spot{60, 42};
    ::ClientToScreen(m_hWnd, &spot);
    return spot;
}

void ButtonTestDialog::Pump()
{
    MSG msg;
    // Takes messages for all windows of this thread, the tooltips included, and returns once the
    // queue is empty instead of waiting.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        RouteMessage(&msg);
}

bool ButtonTestDialog::PumpUntil(const std::function<bool()>& done)
{
    // Gives up after 300 sleeps of 10 ms, about 3 seconds plus the time spent on messages.
    for (int round = 0; round < 300; ++round) {
        Pump();
        if (done())
            return true;
        ::Sleep(10);
    }
    // One more try for what arrived during the last sleep.
    Pump();
    return done();
}

void ButtonTestDialog::PumpFor(int milliseconds)
{
    // Counts only the sleeps: 100 means ten rounds, and handling the messages adds to the real
    // time.
    for (int waited = 0; waited < milliseconds; waited += 10) {
        Pump();
        ::Sleep(10);
    }
    Pump();
}

HBITMAP MakeTestImage()
{
    HDC screen = ::GetDC(nullptr);
    // Taken from the screen context, since a bitmap compatible with the new memory context would
    // be monochrome.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ::SetPixel(memory, x, y, TestImagePixel(x, y));
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    // Deselected by now, and the caller's to delete or pass on.
    return bitmap;
}

// Two 4 x 4 squares on the transparent colour, black at the top left and red at the bottom right,
// so that a mirrored image can be told from a correct one.
COLORREF TestImagePixel(int x, int y)
{
    if (x >= 2 && x < 6 && y >= 2 && y < 6)
        return RGB(0, 0, 0);
    if (x >= 10 && x < 14 && y >= 10 && y < 14)
        return RGB(255, 0, 0);
    return kMagenta;
}

COLORREF FaceColour(const PaletteImage& face, int x, int y)
{
    // The pixel holds only an index; its colour comes from the palette, which is where the normal
    // and hover faces differ.
    const RGBQUAD entry = face.GetPaletteEntry(face.GetPixel(x, y));
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}
