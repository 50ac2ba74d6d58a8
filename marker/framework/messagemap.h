// Message maps: a per-class table from window message (and, for commands,
// control id and notification code) to a handler with the framework's name.
// A class declares DECLARE_MESSAGE_MAP() and defines its table with
//     BEGIN_MESSAGE_MAP(MyDialog, CDialog)
//         ON_WM_PAINT()
//         ON_BN_CLICKED(1000, OnRelease)
//     END_MESSAGE_MAP()
// CWnd::WindowProc looks the message up in the class's table, then in the
// base class's, and falls back to the window's default procedure.
#pragma once

#include <windows.h>

class CWnd;
class CDC;

using MessageHandler = LRESULT (*)(CWnd& wnd, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;
    UINT code;  // notification code, for WM_COMMAND and WM_NOTIFY entries
    UINT id;    // control id, for WM_COMMAND and WM_NOTIFY entries
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* base;
    const MessageMapEntry* entries;  // ends with an entry without handler
};

// The table's opening and closing halves are not whole statements: kept as written.
// clang-format off
#define DECLARE_MESSAGE_MAP() \
protected:                    \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const MessageMap* theClass::GetMessageMap() const \
    {                                                   \
        using ThisClass = theClass;                     \
        using TheBaseClass = baseClass;                 \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                    \
    {0, 0, 0, nullptr}};                                                     \
    static const MessageMap map{this->TheBaseClass::GetMessageMap(), entries}; \
    return &map;                                                             \
    }
// clang-format on

// The handler's window object, as the class that declared the table.
#define MESSAGE_MAP_THIS static_cast<ThisClass&>(wnd)

#define ON_MESSAGE(message, memberFn)                                        \
    {message, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         return MESSAGE_MAP_THIS.memberFn(wParam, lParam);                   \
     }},

#define ON_COMMAND(id, memberFn) ON_CONTROL(0, id, memberFn)

#define ON_CONTROL(code, id, memberFn)                                \
    {WM_COMMAND, code, id, [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.memberFn();                                 \
         return 0;                                                    \
     }},

#define ON_BN_CLICKED(id, memberFn) ON_CONTROL(BN_CLICKED, id, memberFn)

// void OnPaint()
#define ON_WM_PAINT()                                           \
    {WM_PAINT, 0, 0, [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.OnPaint();                            \
         return 0;                                              \
     }},

// BOOL OnEraseBkgnd(CDC* dc)
#define ON_WM_ERASEBKGND()                                                  \
    {WM_ERASEBKGND, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM) -> LRESULT { \
         CDC dc(reinterpret_cast<HDC>(wParam));                             \
         return MESSAGE_MAP_THIS.OnEraseBkgnd(&dc);                         \
     }},

// BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message); `wnd` is null
// when the window under the pointer is not one of this program's objects.
#define ON_WM_SETCURSOR()                                                                               \
    {WM_SETCURSOR, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM lParam) -> LRESULT {                       \
         return MESSAGE_MAP_THIS.OnSetCursor(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)), \
                                             LOWORD(lParam), HIWORD(lParam));                           \
     }},

// void OnDestroy()
#define ON_WM_DESTROY()                                           \
    {WM_DESTROY, 0, 0, [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.OnDestroy();                            \
         return 0;                                                \
     }},

// void OnTimer(UINT_PTR id)
#define ON_WM_TIMER()                                                  \
    {WM_TIMER, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.OnTimer(wParam);                             \
         return 0;                                                     \
     }},

// Mouse messages: void OnXxx(UINT flags, POINT point), point in client pixels.
#define LUMBRA_ON_MOUSE_MESSAGE(message, memberFn)                                                        \
    {message, 0, 0, [](CWnd& wnd, WPARAM wParam, LPARAM lParam) -> LRESULT {                              \
         MESSAGE_MAP_THIS.memberFn(static_cast<UINT>(wParam), POINT{static_cast<short>(LOWORD(lParam)),   \
                                                                    static_cast<short>(HIWORD(lParam))}); \
         return 0;                                                                                        \
     }},
#define ON_WM_LBUTTONDOWN() LUMBRA_ON_MOUSE_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() LUMBRA_ON_MOUSE_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_MOUSEMOVE() LUMBRA_ON_MOUSE_MESSAGE(WM_MOUSEMOVE, OnMouseMove)

// void OnClose()
#define ON_WM_CLOSE()                                           \
    {WM_CLOSE, 0, 0, [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT { \
         MESSAGE_MAP_THIS.OnClose();                            \
         return 0;                                              \
     }},

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                  \
    {WM_QUERYDRAGICON, 0, 0, [](CWnd& wnd, WPARAM, LPARAM) -> LRESULT {        \
         return reinterpret_cast<LRESULT>(MESSAGE_MAP_THIS.OnQueryDragIcon()); \
     }},
