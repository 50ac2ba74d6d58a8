/*
 * Ties an object to a window with a window property that holds the object's pointer and a replaced
 * window procedure. WindowProcThunk looks the object up, notes the message as the current one and
 * calls WindowProc, which offers it to the control concerned, then searches the message maps, then
 * falls back to the original procedure. WM_NCDESTROY undoes the tie, so m_hWnd is null once the
 * window is gone. Much of the rest forwards to the Win32 function of the same name with m_hWnd.
 */
#include "framework/wnd.h"

#include <utility>

namespace {
const char kObjectProperty[] = "lumbra.CWnd";
}

// Messages sent during this call find only CWnd's own virtual functions, since the derived parts
// are already destroyed. A class that needs its handlers or PostNcDestroy at the end must destroy
// its window earlier; this call then does nothing.
CWnd::~CWnd() { DestroyWindow(); }

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? static_cast<CWnd*>(::GetPropA(hWnd, kObjectProperty)) : nullptr;
}

void CWnd::SubclassWindow(HWND hWnd)
{
    // Set ahead of the hook so that PreSubclassWindow can use the window; messages it causes still
    // go to the old procedure.
    m_hWnd = hWnd;
    PreSubclassWindow();
    ::SetPropA(hWnd, kObjectProperty, this);
    // The property is in place by now. Were the procedure swapped first, the thunk could find no
    // object and would pass messages to DefWindowProcA, past the original procedure.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WindowProcThunk)));
}

void CWnd::Detach()
{
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemovePropA(m_hWnd, kObjectProperty);
    m_hWnd = nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CALLBACK CWnd::WindowProcThunk(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = FromHandlePermanent(hWnd);
    if (!wnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Detach clears m_hWnd, so the original procedure is called directly with the local
        // handle. PostNcDestroy comes last and the object is not touched after it, which lets an
        // override delete the object. Message maps do not see WM_NCDESTROY.
        WNDPROC super = wnd->m_pfnSuper;
        wnd->Detach();
        LRESULT result = ::CallWindowProcA(super, hWnd, message, wParam, lParam);
        wnd->PostNcDestroy();
        return result;
    }
    // Handlers may send messages to their own window: keep the outer one.
    MSG outer = std::exchange(wnd->m_currentMsg, MSG{hWnd, message, wParam, lParam, 0, {}});
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    // If a WM_PAINT handler sends its window WM_SETTEXT, the inner call overwrites the current
    // message; putting it back makes a later Default() pass on WM_PAINT again.
    wnd->m_currentMsg = outer;
    return result;
}

bool CWnd::Matches(const MessageMapEntry& entry, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (entry.message != message)
        return false;
    // The low word is the control id and the high word the notification code: wParam 1000 is id
    // 1000 with code 0 (BN_CLICKED) and matches only an entry with both values.
    if (message == WM_COMMAND)
        return entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam);
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        return entry.id == header->idFrom && entry.code == header->code;
    }
    return true;
}

// The root of the chain: no base map, and one entry whose null handler ends the search at once.
const MessageMap* CWnd::GetMessageMap() const
{
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap map{nullptr, entries};
    return &map;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT reflected = 0;
    if (ReflectToControl(message, wParam, lParam, &reflected))
        return reflected;
    // GetMessageMap is virtual, so the search starts at the most derived map and moves to its
    // bases. The first match wins, so a derived entry hides a base entry for the same message.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
            if (Matches(*entry, message, wParam, lParam))
                return entry->handler(*this, wParam, lParam);
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until SubclassWindow has stored the old procedure.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Repeats the message with the parameters it arrived with, so it has meaning only while a handler
// is running.
LRESULT CWnd::Default()
{
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }

namespace {
BOOL ModifyWindowLong(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, index));
    // Bits are removed before others are added, so a bit in both sets ends up on: 0110 with 0010
    // removed and 0001 added gives 0101. An unchanged result returns FALSE and skips the
    // SetWindowPos call as well.
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, index, static_cast<LONG_PTR>(changed));
    if (flags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return ModifyWindowLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

// Returns non-zero when the window was disabled before the call.
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }

void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }

void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

int CWnd::SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }

int CWnd::GetWindowRgn(HRGN region) const { return ::GetWindowRgn(m_hWnd, region); }

HWND CWnd::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
