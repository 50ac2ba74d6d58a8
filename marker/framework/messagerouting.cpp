// How messages reach objects other than the one attached to their window:
// a parent reflects a control's notifications to the control's object
// first, and a modal loop offers a message to the window it is for and to
// each of its parents before dispatching it.
#include "framework/controlmessages.h"
#include "framework/wnd.h"

namespace {

// The control a parent's message is about, or nullptr.
HWND NotifyingControl(UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:  // menus and accelerators send no control handle
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY: return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<HWND>(lParam);
    default: return nullptr;
    }
}

bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

}  // namespace

bool CWnd::ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWnd* control = FromHandlePermanent(NotifyingControl(message, lParam));
    return control && control != this && control->OnChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    UINT reflected = ReflectedMessage(message);
    UINT code = 0;
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message == WM_NOTIFY)
        code = reinterpret_cast<const NMHDR*>(lParam)->code;
    if (IsCtlColor(message)) {
        // One entry serves every kind: the handler gets the DC and the kind.
        reflected = kReflectedCtlColor;
        lParam = message - WM_CTLCOLORMSGBOX;
    }
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
            if (entry->message != reflected || entry->code != code)
                continue;
            LRESULT handled = entry->handler(*this, wParam, lParam);
            if (handled)
                *result = handled;
            return handled != 0;
        }
    }
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND top, MSG* msg)
{
    for (HWND hWnd = msg->hwnd; hWnd && hWnd != top; hWnd = ::GetParent(hWnd)) {
        CWnd* wnd = FromHandlePermanent(hWnd);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
    }
    CWnd* topWnd = FromHandlePermanent(top);
    return topWnd && topWnd->PreTranslateMessage(msg);
}
