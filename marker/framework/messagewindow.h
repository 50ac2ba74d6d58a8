// A hidden message-only window whose messages go to a function: for parts
// of the program that are not windows themselves but must receive messages
// on the program's thread (global hotkeys, work finished on another
// thread, commands posted by a hook).
#pragma once

#include <windows.h>

#include <functional>

class MessageWindow {
public:
    // True when the message was handled; the others get the default handling.
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit MessageWindow(Handler handler);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    Handler m_handler;
    HWND m_hWnd = nullptr;
};
