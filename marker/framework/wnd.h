// CWnd: a C++ object attached to one window. Attaching subclasses the window
// so that its messages go through the object's message map; whatever the
// map does not handle goes to the window's original procedure. The window
// is destroyed with the object.
#pragma once

#include "framework/messagemap.h"

#include <windows.h>

class CDataExchange;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The object attached to a window, or nullptr for any other window.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Routes the window's messages through this object from now on;
    // PreSubclassWindow runs first.
    void SubclassWindow(HWND hWnd);
    BOOL DestroyWindow();

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Style changes; non-zero `flags` are passed to SetWindowPos (with
    // SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) to apply them.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    BOOL RedrawWindow(const RECT* rect, HRGN region, UINT flags);
    void UpdateWindow();
    // The window takes ownership of `region`.
    int SetWindowRgn(HRGN region, BOOL redraw);
    // Copies the window's shape into `region`; returns its kind or ERROR.
    int GetWindowRgn(HRGN region) const;

    HWND GetDlgItem(int id) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Offered every message of a modal loop before it is dispatched;
    // TRUE means it was handled and is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers `msg` to PreTranslateMessage of the window it is for and of each
    // parent below `top`, then of `top` itself; TRUE when one handled it.
    static BOOL WalkPreTranslateTree(HWND top, MSG* msg);

    // Binds controls to members (DDX_Control); runs DoDataExchange.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

protected:
    virtual const MessageMap* GetMessageMap() const;
    // Runs once the object is attached to its window, before its messages
    // are routed here (a control can adjust its style).
    virtual void PreSubclassWindow() {}
    virtual void DoDataExchange(CDataExchange*) {}
    // A notification this control sent to its parent, reflected back: the
    // ReflectedMessage entries of the map. TRUE, with `result`, when
    // handled here; the parent then does not handle it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Looks the message up in the message map, else DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's original procedure.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The original procedure for the message being handled now.
    LRESULT Default();
    // Called after the window is gone (WM_NCDESTROY).
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK WindowProcThunk(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool Matches(const MessageMapEntry& entry, UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();
    // Gives the control a message is about the first look at it.
    bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    WNDPROC m_pfnSuper = nullptr;
    MSG m_currentMsg{};
};
