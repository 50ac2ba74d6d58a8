#include "canvas/textbox.h"

#include "res/resource.h"

#include <commctrl.h>

namespace {
constexpr UINT_PTR kEditSubclass = 1;
constexpr int kEditId = 100;

// Enter without Shift keeps the text and Escape drops it (the box's owner
// closes it); Shift+Enter is a new line, as the edit control makes it.
LRESULT CALLBACK EditKeys(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool enter = wParam == VK_RETURN && !shift;
    const bool escape = wParam == VK_ESCAPE;
    if (message == WM_KEYDOWN && (enter || escape)) {
        ::PostMessageW(reinterpret_cast<HWND>(data), TextBox::kDoneMessage, enter ? 1 : 0, 0);
        return 0;
    }
    if (message == WM_CHAR && ((wParam == '\r' && !shift) || wParam == 0x1B))
        return 0;
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS | ::DefSubclassProc(edit, message, wParam, lParam);
    return ::DefSubclassProc(edit, message, wParam, lParam);
}
}  // namespace

class TextBox::Edit {
public:
    Edit(HWND box, HWND owner)
        : m_hWnd(::CreateWindowExW(
              0, L"EDIT", L"",
              WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 0, 0, 0,
              0, box, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr))
    {
        ::SetWindowSubclass(m_hWnd, &EditKeys, kEditSubclass, reinterpret_cast<DWORD_PTR>(owner));
    }
    ~Edit()
    {
        ::RemoveWindowSubclass(m_hWnd, &EditKeys, kEditSubclass);
        ::DestroyWindow(m_hWnd);
    }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

    HWND m_hWnd;
};

BEGIN_MESSAGE_MAP(TextBox, CDialog)
    ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColor)
    ON_CONTROL(EN_CHANGE, kEditId, OnTextChanged)
END_MESSAGE_MAP()

TextBox::TextBox(CWnd& owner, POINT at, COLORREF color, const LOGFONTW& font)
    : CDialog(IDD_TEXT_BOX), m_owner(owner), m_ptOrigin(at), m_crText(color), m_font(font)
{
    // The backdrop: the monitor the box opens on, as it shows now.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor);
    m_rcBackdrop = monitor.rcMonitor;
    {
        CClientDC screen(nullptr);
        m_bmpBackdrop.CreateCompatibleBitmap(&screen, m_rcBackdrop.right - m_rcBackdrop.left,
                                             m_rcBackdrop.bottom - m_rcBackdrop.top);
        CDC copy;
        copy.CreateCompatibleDC(&screen);
        copy.SelectObject(&m_bmpBackdrop);
        copy.BitBlt(0, 0, m_rcBackdrop.right - m_rcBackdrop.left, m_rcBackdrop.bottom - m_rcBackdrop.top,
                    &screen, m_rcBackdrop.left, m_rcBackdrop.top, SRCCOPY);
    }
    m_brBackdrop.Attach(::CreatePatternBrush(static_cast<HBITMAP>(m_bmpBackdrop.GetSafeHandle())));

    m_hPreviousForeground = ::GetForegroundWindow();
    Create(IDD_TEXT_BOX, &owner);
    m_edit = std::make_unique<Edit>(m_hWnd, owner.GetSafeHwnd());
    SetLook(color, font);
    ::SetForegroundWindow(m_hWnd);
    ::SetFocus(m_edit->m_hWnd);
}

// The keyboard goes back where it was before the box opened.
TextBox::~TextBox()
{
    m_edit.reset();
    const bool hadKeyboard = ::GetForegroundWindow() == m_hWnd;
    DestroyWindow();
    if (hadKeyboard && m_hPreviousForeground && ::IsWindow(m_hPreviousForeground))
        ::SetForegroundWindow(m_hPreviousForeground);
}

void TextBox::SetLook(COLORREF color, const LOGFONTW& font)
{
    m_crText = color;
    m_font = font;
    m_fontShown.Attach(::CreateFontIndirectW(&font));
    ::SendMessageW(m_edit->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_fontShown.GetSafeHandle()), FALSE);
    ::SendMessageW(m_edit->m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    FitToText();
    ::InvalidateRect(m_edit->m_hWnd, nullptr, TRUE);
}

std::wstring TextBox::Text() const
{
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(m_edit->m_hWnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(m_edit->m_hWnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT TextBox::ScreenRect() const
{
    RECT box;
    GetWindowRect(&box);
    return box;
}

// The text in the pen colour over the backdrop, lined up with the screen.
LRESULT TextBox::OnCtlColor(WPARAM wParam, LPARAM lParam)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    POINT client{0, 0};
    ::ClientToScreen(reinterpret_cast<HWND>(lParam), &client);
    ::SetBrushOrgEx(dc, m_rcBackdrop.left - client.x, m_rcBackdrop.top - client.y, nullptr);
    ::SetTextColor(dc, m_crText);
    ::SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(m_brBackdrop.GetSafeHandle());
}

void TextBox::OnTextChanged()
{
    FitToText();
    // The backdrop under moved text must be painted again whole.
    ::InvalidateRect(m_edit->m_hWnd, nullptr, TRUE);
}

// As large as the text, with room for the caret after the longest line and
// one empty line's height when there is no text.
void TextBox::FitToText()
{
    std::wstring text = Text();
    if (text.empty() || text.back() == L'\n')
        text += L' ';
    HDC dc = ::GetDC(m_edit->m_hWnd);
    HGDIOBJ previous = ::SelectObject(dc, m_fontShown.GetSafeHandle());
    RECT size{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &size, DT_CALCRECT | DT_LEFT | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(m_edit->m_hWnd, dc);
    const int width = size.right + metrics.tmAveCharWidth;
    const int height = size.bottom;
    ::SetWindowPos(m_edit->m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame is one pixel around the text.
    SetWindowPos(HWND_TOPMOST, m_ptOrigin.x - 1, m_ptOrigin.y - 1, width + 2, height + 2,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}
