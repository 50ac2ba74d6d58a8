// Message-map entries used by control classes: focus, activation, enabling,
// system colours, dialog codes, and the notifications a parent reflects back
// to the control that sent them (see CWnd::OnChildNotify).
#pragma once

#include "framework/dc.h"
#include "framework/messagemap.h"

// A notification as the sending control's own map sees it.
constexpr UINT kReflectedMessageBase = 0xB000;
constexpr UINT ReflectedMessage(UINT message) { return kReflectedMessageBase + message; }
// Every WM_CTLCOLORxxx reaches the control as this one message.
constexpr UINT kReflectedCtlColor = ReflectedMessage(WM_CTLCOLORMSGBOX);

// void OnKillFocus(CWnd* newFocus); `newFocus` is null for windows without object.
#define ON_WM_KILLFOCUS()                                                                         \
    {WM_KILLFOCUS, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM) -> LRESULT {                        \
         MESSAGE_MAP_THIS.OnKillFocus(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))); \
         return 0;                                                                                \
     }},

// void OnSysColorChange()
#define ON_WM_SYSCOLORCHANGE()                                           \
    {WM_SYSCOLORCHANGE, 0, 0, [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.OnSysColorChange();                            \
         return 0;                                                       \
     }},

// void OnActivate(UINT state, CWnd* other, BOOL minimized)
#define ON_WM_ACTIVATE()                                                                        \
    {WM_ACTIVATE, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM lParam) -> LRESULT {                \
         MESSAGE_MAP_THIS.OnActivate(LOWORD(wParam),                                            \
                                     CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)), \
                                     HIWORD(wParam) != 0);                                      \
         return 0;                                                                              \
     }},

// void OnEnable(BOOL enabled)
#define ON_WM_ENABLE()                                                  \
    {WM_ENABLE, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.OnEnable(static_cast<BOOL>(wParam));          \
         return 0;                                                      \
     }},

// void OnCancelMode()
#define ON_WM_CANCELMODE()                                           \
    {WM_CANCELMODE, 0, 0, [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.OnCancelMode();                            \
         return 0;                                                   \
     }},

// UINT OnGetDlgCode()
#define ON_WM_GETDLGCODE() \
    {WM_GETDLGCODE, 0, 0,  \
     [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { return MESSAGE_MAP_THIS.OnGetDlgCode(); }},

// BOOL memberFn(): the control's own notification `code`, before the parent
// sees it; TRUE keeps it from the parent.
#define ON_CONTROL_REFLECT_EX(code, memberFn) \
    {ReflectedMessage(WM_COMMAND), code, 0,   \
     [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { return MESSAGE_MAP_THIS.memberFn(); }},

// HBRUSH CtlColor(CDC* dc, UINT ctlColor): the brush the parent answers
// with; nullptr lets the parent choose.
#define ON_WM_CTLCOLOR_REFLECT()                                                                      \
    {kReflectedCtlColor, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM lParam) -> LRESULT {               \
         CDC dc(reinterpret_cast<HDC>(wParam));                                                       \
         return reinterpret_cast<LRESULT>(MESSAGE_MAP_THIS.CtlColor(&dc, static_cast<UINT>(lParam))); \
     }},

// void DrawItem(LPDRAWITEMSTRUCT item): the owner-drawn control paints itself.
#define ON_WM_DRAWITEM_REFLECT()                                                            \
    {ReflectedMessage(WM_DRAWITEM), 0, 0, [](CWnd& wnd, WPARAM, LPARAM lParam) -> LRESULT { \
         MESSAGE_MAP_THIS.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));             \
         return TRUE;                                                                       \
     }},
