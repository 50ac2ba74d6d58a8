// A window of "another program" under the canvas for end-to-end tests: a
// plain window of one colour (green unless told) that counts the clicks it
// receives. It does not
// activate, so that clicking it does not raise it above the always-on-top
// canvas.
#pragma once

#include <windows.h>

class ClickTarget {
public:
    explicit ClickTarget(const RECT& place, COLORREF color = RGB(40, 160, 60))
        : m_hBrush(::CreateSolidBrush(color))
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ClickTarget::Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "LumbraClickTarget";
        ::RegisterClassA(&wc);
        m_hWnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP,
                                   place.left, place.top, place.right - place.left, place.bottom - place.top,
                                   nullptr, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_hBrush));
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(m_hWnd);
        s_nLeftDowns = 0;
        s_nRightMessages = 0;
    }
    ~ClickTarget()
    {
        ::DestroyWindow(m_hWnd);
        ::DeleteObject(m_hBrush);
    }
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
        if (message == WM_ERASEBKGND) {
            RECT client;
            ::GetClientRect(hWnd, &client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client,
                       reinterpret_cast<HBRUSH>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA)));
            return 1;
        }
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    HBRUSH m_hBrush;
    HWND m_hWnd;
};
