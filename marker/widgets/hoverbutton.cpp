#include "widgets/hoverbutton.h"

#include "framework/controlmessages.h"

#include <commctrl.h>

namespace {

constexpr DWORD kButtonTypeBits = 0x1F;
constexpr DWORD kCheckBoxBit = 0x02;
constexpr int kToolTipWidth = 400;
constexpr UINT_PTR kTipToolId = 1;

// A one-pixel frame: `topLeft` on the top row and left column, `bottomRight`
// on the right column and bottom row (which own the two far corners).
void Draw3dRect(CDC& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    dc.FillSolidRect(rect.left, rect.top, cx - 1, 1, topLeft);
    dc.FillSolidRect(rect.left, rect.top, 1, cy - 1, topLeft);
    dc.FillSolidRect(rect.right - 1, rect.top, 1, cy, bottomRight);
    dc.FillSolidRect(rect.left, rect.bottom - 1, cx, 1, bottomRight);
}

}  // namespace

BEGIN_MESSAGE_MAP(HoverButton, CButton)
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_SYSCOLORCHANGE()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_WM_ACTIVATE()
    ON_WM_ENABLE()
    ON_WM_CANCELMODE()
    ON_WM_GETDLGCODE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_MESSAGE(BM_SETCHECK, OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, OnGetCheck)
    ON_MESSAGE(WM_SIZE, OnSize)
END_MESSAGE_MAP()

void HoverButton::PreSubclassWindow()
{
    const DWORD style = GetStyle();
    if (style & kCheckBoxBit)
        m_bIsCheckBox = true;
    if ((style & kButtonTypeBits) == BS_DEFPUSHBUTTON)
        m_bIsDefault = true;
    // Owner-drawn from now on; push-like, tab stop and the rest stay.
    ModifyStyle(kButtonTypeBits, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

void HoverButton::Redraw()
{
    if (m_hWnd)
        Invalidate(TRUE);
}

int HoverButton::SetCheck(bool checked, bool redraw)
{
    if (m_bIsCheckBox) {
        m_bChecked = checked;
        if (redraw)
            Redraw();
    }
    return 0;
}

int HoverButton::SetFlat(bool flat, bool redraw)
{
    m_bFlat = flat;
    if (redraw)
        Redraw();
    return 0;
}

void HoverButton::FreeBitmaps()
{
    m_hBitmap.DeleteObject();
    m_hMask.DeleteObject();
    m_sizeBitmap = SIZE{};
}

int HoverButton::SetBitmap(HBITMAP bitmap, COLORREF transparent)
{
    FreeBitmaps();
    if (!bitmap) {
        Redraw();
        return 0;
    }
    m_hBitmap.Attach(bitmap);
    m_crTransparent = transparent;
    BITMAP info{};
    if (::GetObjectType(bitmap) != OBJ_BITMAP || !::GetObjectA(bitmap, sizeof(info), &info)) {
        FreeBitmaps();
        return 1;
    }
    m_sizeBitmap = SIZE{info.bmWidth, info.bmHeight};

    CDC imageDC;
    CDC maskDC;
    m_hMask.Attach(::CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr));
    if (!m_hMask.GetSafeHandle() || !imageDC.CreateCompatibleDC(nullptr) ||
        !maskDC.CreateCompatibleDC(nullptr)) {
        FreeBitmaps();
        return 2;
    }
    HGDIOBJ previousImage = imageDC.SelectObject(&m_hBitmap);
    HGDIOBJ previousMask = maskDC.SelectObject(&m_hMask);
    // Colour to mono: pixels of the background colour become 1.
    ::SetBkColor(imageDC, transparent);
    maskDC.BitBlt(0, 0, info.bmWidth, info.bmHeight, &imageDC, 0, 0, SRCCOPY);
    // Mono to colour: 1 becomes black, 0 white; AND blackens the
    // transparent pixels so that the OR step leaves the face there.
    ::SetBkColor(imageDC, RGB(0, 0, 0));
    ::SetTextColor(imageDC, RGB(255, 255, 255));
    imageDC.BitBlt(0, 0, info.bmWidth, info.bmHeight, &maskDC, 0, 0, SRCAND);
    imageDC.SelectObject(previousImage);
    maskDC.SelectObject(previousMask);

    Redraw();
    return 0;
}

int HoverButton::SetTooltipBalloon()
{
    m_dwToolTipStyle |= TTS_BALLOON;
    return 0;
}

void HoverButton::InitToolTip()
{
    if (m_toolTip.GetSafeHwnd())
        return;
    m_toolTip.Create(this, m_dwToolTipStyle);
    m_toolTip.Activate(FALSE);
    m_toolTip.SetMaxTipWidth(kToolTipWidth);
}

void HoverButton::SetTooltipText(LPCSTR text, bool activate)
{
    if (!text)
        return;
    InitToolTip();
    if (m_toolTip.GetToolCount() == 0) {
        RECT client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, kTipToolId);
    }
    m_toolTip.UpdateTipText(text, this, kTipToolId);
    m_toolTip.Activate(activate);
}

BOOL HoverButton::PreTranslateMessage(MSG* msg)
{
    InitToolTip();
    m_toolTip.RelayEvent(msg);
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

void HoverButton::CancelHover()
{
    if (m_bFlat && m_bHover) {
        m_bHover = false;
        Redraw();
    }
}

void HoverButton::OnMouseMove(UINT flags, POINT point)
{
    Default();
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    HWND under = ::WindowFromPoint(screen);
    // Dragged onto with the button held: no light.
    if ((flags & MK_LBUTTON) && !m_bHover)
        return;
    if (!m_bFlat)
        return;
    if (under != m_hWnd) {
        CancelHover();
        return;
    }
    if (!m_bHover) {
        m_bHover = true;
        Redraw();
        // One WM_MOUSELEAVE, even when the pointer leaves the whole dialog
        // between two move messages.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
}

LRESULT HoverButton::OnMouseLeave(WPARAM, LPARAM)
{
    CancelHover();
    return 0;
}

void HoverButton::OnKillFocus(CWnd*)
{
    Default();
    CancelHover();
}

void HoverButton::OnActivate(UINT state, CWnd*, BOOL)
{
    Default();
    if (state == WA_INACTIVE)
        CancelHover();
}

void HoverButton::OnEnable(BOOL enabled)
{
    Default();
    if (!enabled) {
        HWND parent = ::GetParent(m_hWnd);
        HWND next = ::GetNextDlgTabItem(parent, m_hWnd, FALSE);
        ::SetFocus(next && next != m_hWnd ? next : parent);
        CancelHover();
    }
}

void HoverButton::OnCancelMode()
{
    Default();
    CancelHover();
}

void HoverButton::OnSysColorChange()
{
    // Edges and the plain face read the system colours at every paint, so
    // nothing is cached here; the shaded faces keep their colours.
    Default();
    Redraw();
}

UINT HoverButton::OnGetDlgCode()
{
    const UINT code = static_cast<UINT>(Default());
    return code | (m_bIsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

HBRUSH HoverButton::CtlColor(CDC*, UINT)
{
    // Nothing is erased before the owner drawing.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT HoverButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    // The dialog manager moves the default-button style between push buttons
    // as the focus moves; the control itself stays owner-drawn.
    const WPARAM type = wParam & kButtonTypeBits;
    if (type == BS_DEFPUSHBUTTON)
        m_bIsDefault = true;
    else if (type == BS_PUSHBUTTON)
        m_bIsDefault = false;
    return DefWindowProc(BM_SETSTYLE, (wParam & ~WPARAM{0x14}) | BS_OWNERDRAW, lParam);
}

LRESULT HoverButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    SetCheck(wParam == BST_CHECKED || wParam == BST_INDETERMINATE, true);
    return 0;
}

LRESULT HoverButton::OnGetCheck(WPARAM, LPARAM) { return m_bChecked; }

LRESULT HoverButton::OnSize(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (m_toolTip.GetSafeHwnd() && m_toolTip.GetToolCount() > 0) {
        RECT client;
        GetClientRect(&client);
        m_toolTip.SetToolRect(this, kTipToolId, &client);
    }
    return result;
}

BOOL HoverButton::OnClicked()
{
    ::SetFocus(m_hWnd);
    if (m_bIsCheckBox) {
        m_bChecked = !m_bChecked;
        Redraw();
    }
    return FALSE;  // the parent's command handler runs next
}

void HoverButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC dc(item->hDC);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    m_bPressed = m_bIsCheckBox ? (selected || m_bChecked) : selected;
    m_bFocused = (item->itemState & ODS_FOCUS) != 0;
    m_bDisabled = (item->itemState & ODS_DISABLED) != 0;
    ::SetBkMode(dc, TRANSPARENT);

    RECT rect = item->rcItem;
    OnDrawBackground(&dc, &rect);
    OnDrawBorder(&dc, &rect);
    if (m_hBitmap.GetSafeHandle()) {
        // The mask blit keeps the face where the mask is 1 (background
        // colour white) and clears it where it is 0 (text colour black).
        ::SetBkColor(dc, RGB(255, 255, 255));
        ::SetTextColor(dc, RGB(0, 0, 0));
        DrawTheBitmap(&dc, &item->rcItem, m_bPressed, m_bDisabled);
    }
    // No caption and, in the flat look, no focus rectangle.
}

void HoverButton::OnDrawBackground(CDC* dc, RECT* rect)
{
    dc->FillSolidRect(*rect, ::GetSysColor(COLOR_BTNFACE));
}

void HoverButton::OnDrawBorder(CDC* dc, RECT* rect)
{
    if (!m_bFlat) {
        ::DrawEdge(*dc, rect, m_bPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        return;
    }
    if (m_bPressed)
        Draw3dRect(*dc, *rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (m_bHover)
        Draw3dRect(*dc, *rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void HoverButton::DrawTheBitmap(CDC* dc, const RECT* item, bool pressed, bool disabled)
{
    const int cx = m_sizeBitmap.cx;
    const int cy = m_sizeBitmap.cy;
    POINT at{item->left + (item->right - item->left - cx) / 2,
             item->top + (item->bottom - item->top - cy) / 2};
    // Push buttons push their image in; checked tool buttons keep it in place.
    if (pressed && !m_bIsCheckBox) {
        ++at.x;
        ++at.y;
    }
    if (disabled) {
        // Embossed from the mask, where the picture is black (0): the
        // picture itself has black transparent pixels by now, which would
        // emboss into a solid square.
        ::DrawStateA(*dc, nullptr, nullptr, reinterpret_cast<LPARAM>(HBITMAP(m_hMask)), 0, at.x, at.y, cx, cy,
                     DSS_DISABLED | DST_BITMAP);
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ previous = memory.SelectObject(&m_hMask);
    dc->BitBlt(at.x, at.y, cx, cy, &memory, 0, 0, SRCAND);
    memory.SelectObject(&m_hBitmap);
    dc->BitBlt(at.x, at.y, cx, cy, &memory, 0, 0, SRCPAINT);
    memory.SelectObject(previous);
}
