/*
 * Creates a message-only window and passes its messages to a stored function. The object's address
 * travels through the creation parameter into the window's user data, where WindowProc finds it
 * for every later message.
 */
#include "framework/messagewindow.h"

namespace {
const char kWindowClass[] = "LumbraMessageWindow";
}  // namespace

MessageWindow::MessageWindow(Handler handler) : m_handler(std::move(handler))
{
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &MessageWindow::WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    ::RegisterClassA(&wc);  // fails harmlessly once the class exists
    // The handler already runs during this call, while m_hWnd is still null. It must leave
    // WM_NCCREATE unhandled, because the 0 returned for a handled message would refuse the window.
    m_hWnd = ::CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

MessageWindow::~MessageWindow()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK MessageWindow::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (self && self->m_handler(message, wParam, lParam))
        return 0;
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}
