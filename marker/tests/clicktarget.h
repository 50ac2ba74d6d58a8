// A window of "another program" under the canvas for end-to-end tests: a
// plain green window that counts the clicks it receives. It does not
// activate, so that clicking it does not raise it above the always-on-top
// canvas.
#pragma once

#include <windows.h>

class ClickTarget {
public:
    explicit ClickTarget(const RECT& place)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ClickTarget::Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hbrBackground = ::CreateSolidBrush(RGB(40, 160, 60));
        wc.lpszClassName = "LumbraClickTarget";
        ::RegisterClassA(&wc);
        m_hWnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, "",
                                   WS_POPUP | WS_VISIBLE, place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, nullptr, nullptr, wc.hInstance, nullptr);
        ::UpdateWindow(m_hWnd);
        s_nLeftDowns = 0;
        s_nRightMessages = 0;
    }
    ~ClickTarget() { ::DestroyWindow(m_hWnd); }
    // Paints itself afresh (the cursor window, which paints nothing, may
    // have left its traces on it).
    void Repaint() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }
    ClickTarget(const ClickTarget&) = delete;
    ClickTarget& operator=(const ClickTarget&) = delete;

    static inline int s_nLeftDowns = 0;
    static inline int s_nRightMessages = 0;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_LBUTTONDOWN)
            ++s_nLeftDowns;
        if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
            ++s_nRightMessages;
        if (message == WM_MOUSEACTIVATE)
            return MA_NOACTIVATE;
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    HWND m_hWnd;
};
