/*
 * Owns one click-through layered window and feeds it pixels. The constructor hands its own address
 * to the window; WindowProc stores it at WM_NCCREATE and from then on offers messages to the
 * handler before the default processing. Show replaces shape, pixels and position together, while
 * MoveTo and Raise leave the picture alone.
 */
#include "app/layeredoverlay.h"

#include "framework/dc.h"
#include "framework/selectedobject.h"

namespace {
const wchar_t kWindowClass[] = L"LumbraLayeredOverlay";
}  // namespace

LayeredOverlay::LayeredOverlay(Handler handler) : m_handler(std::move(handler))
{
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LayeredOverlay::WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    ::RegisterClassW(&wc);  // fails harmlessly once the class exists
    // m_handler is set before this call, since messages already arrive while the window is being
    // created.
    m_hWnd = ::CreateWindowExW(
        WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, kWindowClass,
        L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, this);
}

LayeredOverlay::~LayeredOverlay()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

// The region is detached because SetWindowRgn makes the system its owner; CRgn must not delete it
// as well.
void LayeredOverlay::Show(const DibSection& picture, SIZE size, POINT at, CRgn shape)
{
    ::SetWindowRgn(m_hWnd, static_cast<HRGN>(shape.Detach()), FALSE);
    CClientDC screen(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    SelectedObject selected(memory, picture.bitmap);
    POINT origin{0, 0};
    // Constant alpha 255 leaves the fading to the pixels' own alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, screen, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    if (!::IsWindowVisible(m_hWnd))
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void LayeredOverlay::MoveTo(POINT at)
{
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void LayeredOverlay::Raise()
{
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CALLBACK LayeredOverlay::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages sent before WM_NCCREATE, which take the default path.
    auto* self = reinterpret_cast<LayeredOverlay*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (self && self->m_handler && self->m_handler(message, wParam, lParam))
        return 0;
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}
