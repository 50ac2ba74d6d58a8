#include "app/zoom.h"

#include "app/canvaswindow.h"
#include "app/snapshot.h"
#include "canvas/mouserouting.h"

namespace {

constexpr UINT kCloseMessage = WM_APP + 1;
// The keys of an open zoom, registered as hotkeys for as long as it is
// open: they work whatever has the keyboard (the zoom itself takes none).
struct ZoomKey {
    int id;
    UINT key;
    int steps;  // 0: leave
};
constexpr ZoomKey kZoomKeys[] = {{1, VK_UP, 1}, {2, VK_DOWN, -1}, {3, VK_ESCAPE, 0}};
// How long the screen under the toolbar is given to be painted again
// before the picture is taken: the windows there belong to other
// programs, which paint in their own time.
constexpr DWORD kRepaintWaitMs = 60;

RECT MonitorUnder(POINT pt)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
}

// Lets this program's own windows under the toolbar paint for `ms`
// milliseconds. Only paints: a command handled meanwhile (the zoom's key
// again) would find the zoom half open.
void PaintFor(DWORD ms)
{
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (::GetTickCount64() < end) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            ::DispatchMessageW(&msg);
        ::Sleep(5);
    }
}

// The monitor as it shows, without `leftOut`.
CBitmap PictureWithout(HWND leftOut, const RECT& monitor)
{
    RECT left{}, overlap{};
    ::GetWindowRect(leftOut, &left);
    const bool hide = ::IsWindowVisible(leftOut) && ::IntersectRect(&overlap, &left, &monitor);
    if (hide) {
        ::SetWindowPos(leftOut, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PaintFor(kRepaintWaitMs);
    }
    CBitmap picture = snapshot::CaptureScreen(monitor);
    if (hide)
        ::SetWindowPos(leftOut, nullptr, 0, 0, 0, 0,
                       SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return picture;
}

}  // namespace

Zoom::Zoom(CanvasHost& host) : m_host(host) {}

Zoom::~Zoom() { Close(); }

void Zoom::Open(HWND leftOut, const OverlayCanvas& like)
{
    if (IsOpen())
        return;
    if (!m_window)
        m_window.emplace([this](UINT message, WPARAM wParam, LPARAM) { return OnMessage(message, wParam); });
    POINT pointer{};
    ::GetCursorPos(&pointer);
    const RECT monitor = MonitorUnder(pointer);
    CBitmap picture = PictureWithout(leftOut, monitor);

    m_pView = std::make_unique<ZoomView>();
    m_pView->Show(monitor, std::move(picture), pointer);
    m_pInk = std::make_unique<OverlayCanvas>(m_host);
    CreateCanvasWindow(*m_pInk, m_host.GetMonitorLayout().VirtualScreen());
    m_pInk->SetPen(like.GetPenColor(), like.GetPenWidth());
    m_pInk->SetSmoothInk(like.IsSmoothInk());
    m_pInk->SelectTool(like.GetTool());
    m_bHeld = false;
    m_host.RaiseToolbar();
    TakeKeys(true);
}

void Zoom::Close()
{
    if (!IsOpen())
        return;
    TakeKeys(false);
    const bool typing = m_pInk->OpenBox() != nullptr;
    m_pInk.reset();
    m_pView.reset();
    // The keys a text box of the zoom had go back to where they were.
    if (typing)
        m_host.TypingChanged(false);
}

bool Zoom::OnMouseHook(UINT message, POINT pt, DWORD mouseData)
{
    const RECT toolbar = m_host.GetToolbarRect();
    const bool overToolbar = ::PtInRect(&toolbar, pt) != FALSE;
    switch (message) {
    case WM_MOUSEMOVE:
        if (!m_bHeld)
            m_pView->PanTo(pt);
        break;
    case WM_MOUSEWHEEL:
        // Ctrl+wheel stays the pen's.
        if (m_host.IsKeyHeld(VK_CONTROL))
            break;
        if (!m_bHeld)
            m_pView->Step(static_cast<short>(HIWORD(mouseData)) > 0 ? 1 : -1);
        return false;
    case WM_LBUTTONDOWN:
        if (m_pInk->GetTool() != ToolRelease && !overToolbar)
            m_bHeld = true;
        break;
    case WM_RBUTTONDOWN:
        if (overToolbar)
            break;
        // A stroke in progress is dropped, as without the zoom.
        m_pInk->OnMouseHook(message, pt, mouseData);
        return false;
    case WM_RBUTTONUP:
        if (overToolbar)
            break;
        if (!g_bLeftButtonDown)
            ::PostMessageW(m_window->GetSafeHwnd(), kCloseMessage, 0, 0);
        return false;
    default: break;
    }
    return m_pInk->OnMouseHook(message, pt, mouseData);
}

bool Zoom::OnMessage(UINT message, WPARAM wParam)
{
    if (message == kCloseMessage) {
        Close();
        return true;
    }
    if (message != WM_HOTKEY)
        return false;
    for (const ZoomKey& key : kZoomKeys) {
        if (key.id != static_cast<int>(wParam) || !IsOpen())
            continue;
        if (key.steps == 0)
            Close();
        else if (!m_bHeld)
            m_pView->Step(key.steps);
    }
    return true;
}

void Zoom::TakeKeys(bool take)
{
    take = take && IsOpen();
    if (take == m_bKeysTaken)
        return;
    m_bKeysTaken = take;
    for (const ZoomKey& key : kZoomKeys) {
        if (take)
            ::RegisterHotKey(m_window->GetSafeHwnd(), key.id, 0, key.key);
        else
            ::UnregisterHotKey(m_window->GetSafeHwnd(), key.id);
    }
}
