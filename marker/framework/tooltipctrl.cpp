/*
 * Makes a tooltip window and works it by sending it messages. Create builds the control and
 * subclasses it through CWnd, which gives the other methods their window handle, so it has to
 * succeed before they are of use. Operations on one tool go through ToolInfo, which names the tool
 * by its window and id together; changing or reading a tool therefore takes the same pair that
 * AddTool was given.
 */
#include "framework/tooltipctrl.h"

#include <commctrl.h>

namespace {

TTTOOLINFOA ToolInfo(CWnd* wnd, UINT_PTR toolId, LPCSTR text)
{
    TTTOOLINFOA info{};
    info.cbSize = sizeof(info);
    // uFlags stays zero, so uId is a plain number, not a window handle, and the control does not
    // hook the window itself: it sees the mouse only through RelayEvent.
    info.hwnd = wnd->GetSafeHwnd();
    info.uId = toolId;
    // The field is non-const because TTM_GETTEXTA writes through it, as GetText needs.
    info.lpszText = const_cast<LPSTR>(text);
    return info;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* owner, DWORD style)
{
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&classes);
    HWND created = ::CreateWindowExA(
        0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, owner ? owner->GetSafeHwnd() : nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (!created)
        return FALSE;
    SubclassWindow(created);
    return TRUE;
}

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, const RECT* rect, UINT_PTR toolId)
{
    TTTOOLINFOA info = ToolInfo(wnd, toolId, text);
    // Without a rectangle the zeroed one stays, an empty area.
    if (rect)
        info.rect = *rect;
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TTTOOLINFOA info = ToolInfo(wnd, toolId, text);
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect)
{
    TTTOOLINFOA info = ToolInfo(wnd, toolId, nullptr);
    info.rect = *rect;
    SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }

std::string CToolTipCtrl::GetText(CWnd* wnd, UINT_PTR toolId) const
{
    // Older controls take no buffer size and copy at most 80 characters;
    // newer ones are told the size.
    char text[1024] = "";
    TTTOOLINFOA info = ToolInfo(wnd, toolId, text);
    ::SendMessageA(m_hWnd, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
    return text;
}
