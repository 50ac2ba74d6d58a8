/*
 * Joins toolbar, canvas, zoom, board, spotlight, click rings, keyboard and settings. InitInstance
 * creates the windows, applies the stored settings and installs the mouse hook, then runs the
 * toolbar's modal loop. Mouse events are shared out by RouteMouseEvent and key commands by
 * OnKeyCommand; setters such as SetPen pass a choice to the canvases and store it. DrawingCanvas
 * picks the canvas that editing acts on. UpdateKeyboardHook works out who gets the keys from the
 * tool, the menu and an open text box, so it has to run after those change.
 */
#include "app/markerapp.h"

#include "app/canvaswindow.h"
#include "app/markersettings.h"
#include "app/mousehook.h"
#include "canvas/inertpopup.h"
#include "res/resource.h"

namespace {
constexpr COLORREF kWhiteboard = RGB(255, 255, 255);
constexpr COLORREF kBlackboard = RGB(0, 0, 0);
const char kAppName[] = "Kelvo Screen marker";
const char kOldWindowsMessage[] =
    "The Pentrel works on Windows NT 4.0 or newer.\n Your Windows is older and the application "
    "needs to close.";
const char kHookFailedMessage[] = "Error while install the mouse hook...";
}  // namespace

MarkerApp::MarkerApp(const StartupCalls& calls)
    : CWinApp(kAppName), m_dlgToolbar(*this), m_dlgCanvas(*this), m_calls(calls)
{
}

// The cast is unchecked: it holds because the application object is a MarkerApp.
MarkerApp& GetMarkerApp() { return *static_cast<MarkerApp*>(AfxGetApp()); }

// Applies a setting to the main canvas and, while the zoom is open, to the zoom's canvas too, so
// that the two stay alike.
template <typename Action>
void MarkerApp::ForEachCanvas(Action action)
{
    action(m_dlgCanvas);
    if (m_zoom.IsOpen())
        action(*m_zoom.Ink());
}

BOOL MarkerApp::InitInstance()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // exitProcess is a replaceable call that may return, hence the return after it.
    if (!m_calls.getVersionEx(&version)) {
        m_calls.exitProcess(1);
        return FALSE;
    }
    // Windows 98 (platform 1, version 4.10) fails on the platform, NT 3.51 on the major version.
    if (version.dwPlatformId < VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 4) {
        AfxMessageBox(kOldWindowsMessage, MB_ICONERROR);
        return FALSE;
    }

    m_pMainWnd = &m_dlgToolbar;
    CreateWindows();

    const MarkerSettings settings = settingsstore::Load();
    m_nDrawingTool = settings.drawingTool;
    // Loaded values go straight to the objects instead of through SetPen or ShowClicks, which
    // would write them back to the store.
    m_dlgCanvas.SetPen(settings.color, settings.width);
    m_dlgCanvas.SetSmoothInk(settings.smoothInk);
    m_spotlight.SetRadius(settings.spotlightRadius);
    m_clickRings.SetShown(settings.showClicks);
    m_dlgToolbar.RestoreChoices(settings.color, settings.width, settings.toolbarPosition);

    g_hMouseHook = m_calls.setWindowsHookEx(WH_MOUSE_LL, &MouseHookProc, m_hInstance, 0);
    if (!g_hMouseHook) {
        AfxMessageBox(kHookFailedMessage, MB_ICONERROR);
        return FALSE;
    }
    // The modal loop lasts for the program's whole run; FALSE then means that no main loop is to
    // follow.
    m_dlgToolbar.DoModal();
    return FALSE;
}

void MarkerApp::CreateWindows()
{
    CreateCanvasWindow(m_dlgCanvas, GetMonitorLayout().VirtualScreen());

    m_wndCursor.Create(IDD_CURSOR_WINDOW);
    MakeInertPopup(m_wndCursor);
    const POINT parked = CursorWindowParking();
    m_wndCursor.SetWindowPos(m_dlgCanvas, parked.x, parked.y, 3, 3, SWP_HIDEWINDOW);
}

// Just outside the canvas's top-left corner: a canvas at (-1920, 0) parks the window at (-1923,
// -3), so its 3 x 3 pixels end where the canvas begins.
POINT MarkerApp::CursorWindowParking() const
{
    RECT canvas;
    m_dlgCanvas.GetWindowRect(&canvas);
    return POINT{canvas.left - 3, canvas.top - 3};
}

MonitorLayout MarkerApp::GetMonitorLayout() const
{
    struct Found {
        const StartupCalls& calls;
        std::vector<RECT> monitors;
    } found{m_calls, {}};
    // The callback is a plain function pointer and cannot capture, so the list and the calls reach
    // it through the LPARAM.
    m_calls.enumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            Found& found = *reinterpret_cast<Found*>(data);
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            if (found.calls.getMonitorInfo(monitor, &info)) {
                // The primary monitor goes to the front whatever order the system reports; the
                // others keep theirs. One whose details cannot be read is left out.
                if (info.dwFlags & MONITORINFOF_PRIMARY)
                    found.monitors.insert(found.monitors.begin(), info.rcMonitor);
                else
                    found.monitors.push_back(info.rcMonitor);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return MonitorLayout(std::move(found.monitors));
}

void MarkerApp::KeepToolbarOnAMonitor(const MonitorLayout& layout)
{
    // Without a window there is no toolbar to move yet; later, one whose centre lies on no monitor
    // goes back to its start position.
    if (m_dlgToolbar.GetSafeHwnd() && !layout.HoldsCentreOf(GetToolbarRect()))
        m_dlgToolbar.MoveToStartPosition();
}

RECT MarkerApp::GetPrimaryMonitorRect() const { return GetMonitorLayout().Primary(); }

int MarkerApp::ExitInstance()
{
    if (g_hMouseHook) {
        ::UnhookWindowsHookEx(g_hMouseHook);
        g_hMouseHook = nullptr;
    }
    return CWinApp::ExitInstance();
}

RECT MarkerApp::GetToolbarRect() const
{
    RECT toolbar;
    m_dlgToolbar.GetWindowRect(&toolbar);
    return toolbar;
}

void MarkerApp::RequestRelease() { m_dlgToolbar.OnRelease(); }

void MarkerApp::RaiseToolbar()
{
    m_dlgToolbar.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void MarkerApp::ShowCursorWindow(HCURSOR cursor)
{
    const POINT parked = CursorWindowParking();
    // A null cursor hides the window. Either way it waits in its parking place until
    // PlaceCursorWindow moves it under the pointer.
    m_wndCursor.SetWindowPos(m_dlgCanvas, parked.x, parked.y, 3, 3,
                             cursor ? SWP_SHOWWINDOW | SWP_NOACTIVATE : SWP_HIDEWINDOW);
    m_wndCursor.m_hCursor = cursor;
}

// Called from the mouse hook for every move. The window is put behind the
// canvas only when it is not shown there already: a change of Z-order walks
// every top-level window (Wine looks for owned windows to move along), and
// the canvas's tiles can be hundreds of them.
void MarkerApp::PlaceCursorWindow(POINT pt, HWND canvas)
{
    const bool inPlace =
        ::GetWindow(canvas, GW_HWNDNEXT) == m_wndCursor.GetSafeHwnd() && m_wndCursor.IsWindowVisible();
    // One pixel up and left puts the pointer on the middle pixel of the 3 x 3 window.
    m_wndCursor.SetWindowPos(canvas, pt.x - 1, pt.y - 1, 0, 0,
                             SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | (inPlace ? SWP_NOZORDER : 0));
}

void MarkerApp::ClearAll() { DrawingCanvas().ClearAll(); }

void MarkerApp::SetPen(COLORREF color, int width)
{
    ForEachCanvas([&](OverlayCanvas& canvas) { canvas.SetPen(color, width); });
    settingsstore::SavePen(color, width);
}

// UpdateKeyboardHook reads the tool from the canvas, so it runs after the canvases have changed.
// ToolRelease is not remembered: m_nDrawingTool keeps the last real tool for Ctrl+Alt+D to return
// to.
void MarkerApp::SelectTool(ToolKind tool)
{
    ForEachCanvas([&](OverlayCanvas& canvas) { canvas.SelectTool(tool); });
    m_wndBoard.KeepBelow(m_dlgCanvas, GetMonitorLayout().VirtualScreen());
    UpdateKeyboardHook();
    if (tool != ToolRelease) {
        m_nDrawingTool = tool;
        settingsstore::SaveDrawingTool(tool);
    }
}

void MarkerApp::StepPenWidth(int steps) { m_dlgToolbar.StepWidth(steps); }

void MarkerApp::TypingChanged(bool) { UpdateKeyboardHook(); }

// In release mode every key goes to the other programs untouched; a text
// box takes every key, and so does the menu, whose Escape closes it and
// does not switch drawing off (nor leaves the zoom).
void MarkerApp::UpdateKeyboardHook()
{
    // The text box is looked for on the canvas in use, while the tool can be read from the main
    // canvas, because SelectTool sets it there as well.
    const bool keysElsewhere = DrawingCanvas().OpenBox() || m_bMenuOpen;
    m_keyboard.SetDrawing(m_dlgCanvas.GetTool() != ToolRelease && !keysElsewhere);
    m_zoom.TakeKeys(!keysElsewhere);
}

// Asked for every recorded mouse event: while drawing, the hook's own
// record answers without a call to the system.
bool MarkerApp::IsKeyHeld(int virtualKey) const
{
    // The hook's record holds generic codes such as VK_CONTROL; a left or right code would not be
    // found in it.
    if (m_keyboard.IsHookInstalled())
        return m_keyboard.IsModifierHeld(static_cast<DWORD>(virtualKey));
    return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool MarkerApp::IsWhiteboardShown() const { return m_wndBoard.Showing() == kWhiteboard; }

// Toggles only on a difference, because a second toggle in the same colour removes the board.
// Passing false while the blackboard shows leaves that one alone.
void MarkerApp::ShowWhiteboard(bool shown)
{
    if (shown != IsWhiteboardShown())
        ToggleBoard(kWhiteboard);
}

bool MarkerApp::IsBlackboardShown() const { return m_wndBoard.Showing() == kBlackboard; }

void MarkerApp::ShowBlackboard(bool shown)
{
    if (shown != IsBlackboardShown())
        ToggleBoard(kBlackboard);
}

void MarkerApp::ToggleBoard(COLORREF color)
{
    // The board shows over the desktop, not over a picture of it.
    m_zoom.Close();
    // The order makes the stack: the board goes below the canvas, the ink is raised over it, and
    // the toolbar comes last to end on top.
    m_wndBoard.Toggle(color, GetMonitorLayout().VirtualScreen(), m_dlgCanvas);
    if (m_wndBoard.Showing())
        m_dlgCanvas.BringInkToTop();
    RaiseToolbar();
}

bool MarkerApp::IsSmoothInk() const { return m_dlgCanvas.IsSmoothInk(); }

void MarkerApp::SetSmoothInk(bool smooth)
{
    ForEachCanvas([&](OverlayCanvas& canvas) { canvas.SetSmoothInk(smooth); });
    settingsstore::SaveSmoothInk(smooth);
}

void MarkerApp::MenuOpen(bool open)
{
    ForEachCanvas([&](OverlayCanvas& canvas) { canvas.HoldStrokes(open); });
    // Set before UpdateKeyboardHook, which reads it.
    m_bMenuOpen = open;
    UpdateKeyboardHook();
}

bool MarkerApp::IsZoomed() const { return m_zoom.IsOpen(); }

void MarkerApp::ShowZoom(bool shown)
{
    if (!shown)
        m_zoom.Close();
    else if (!m_zoom.IsOpen())
        m_zoom.Open(m_dlgToolbar, m_dlgCanvas);
    UpdateKeyboardHook();
    // The spotlight shows over the zoom too.
    if (m_spotlight.IsShown())
        m_spotlight.Raise();
}

bool MarkerApp::IsSpotlightShown() const { return m_spotlight.IsShown(); }

void MarkerApp::ShowSpotlight(bool shown) { m_spotlight.Show(shown); }

bool MarkerApp::AreClicksShown() const { return m_clickRings.IsShown(); }

void MarkerApp::ShowClicks(bool shown)
{
    m_clickRings.SetShown(shown);
    settingsstore::SaveShowClicks(shown);
}

// The answer changes as the zoom opens and closes, so callers ask afresh each time and keep no
// reference.
OverlayCanvas& MarkerApp::DrawingCanvas() { return m_zoom.IsOpen() ? *m_zoom.Ink() : m_dlgCanvas; }

// The rings only look at the event. The spotlight, if shown, comes next, and a false from it ends
// the routing; otherwise the open zoom or the main canvas decides the result.
bool MarkerApp::RouteMouseEvent(UINT message, POINT pt, DWORD mouseData)
{
    m_clickRings.OnMouseHook(message, pt);
    if (m_spotlight.IsShown()) {
        const bool ctrlShift = message == WM_MOUSEWHEEL && IsKeyHeld(VK_CONTROL) && IsKeyHeld(VK_SHIFT);
        if (!m_spotlight.OnMouseHook(message, pt, mouseData, ctrlShift))
            return false;
    }
    if (m_zoom.IsOpen())
        return m_zoom.OnMouseHook(message, pt, mouseData);
    return m_dlgCanvas.OnMouseHook(message, pt, mouseData);
}

void MarkerApp::ToolbarMoved(POINT topLeft) { settingsstore::SaveToolbarPosition(topLeft); }

void MarkerApp::ToolbarShown()
{
    // Until this has run there is no message window, so UpdateKeyboardHook cannot get the
    // drawing-mode hook installed.
    const std::vector<std::wstring> taken = m_keyboard.Start();
    if (taken.empty())
        return;
    std::wstring names;
    for (const std::wstring& name : taken)
        names += (names.empty() ? L"" : L", ") + name;
    m_balloon.Show(m_dlgToolbar, L"Shortcut not available",
                   names + L" is already used by another program; the other shortcuts work.");
}

void MarkerApp::ChooseToolFromKeyboard(ToolKind tool)
{
    // Choosing a tool raises the toolbar, which activates it; a key typed
    // elsewhere must not take the focus from the program it was typed in.
    HWND focused = ::GetForegroundWindow();
    m_dlgToolbar.ChooseTool(tool);
    if (focused && focused != ::GetForegroundWindow())
        ::SetForegroundWindow(focused);
}

void MarkerApp::OnKeyCommand(KeyCommand command)
{
    switch (command) {
    case KeyCommand::ToggleDrawing:
        ChooseToolFromKeyboard(m_dlgCanvas.GetTool() == ToolRelease ? m_nDrawingTool : ToolRelease);
        break;
    case KeyCommand::Release:
        // Escape leaves the zoom first.
        if (m_zoom.IsOpen())
            m_zoom.Close();
        else
            ChooseToolFromKeyboard(ToolRelease);
        break;
    case KeyCommand::Clear: DrawingCanvas().ClearAll(); break;
    case KeyCommand::Snapshot:
        // Shown clicks are for the audience, not part of the picture.
        m_clickRings.Clear();
        m_snapshots.Take(m_dlgToolbar);
        break;
    // While zoomed, undo, redo and clear act on the zoom's ink and leave the main canvas as it is.
    case KeyCommand::Undo: DrawingCanvas().Undo(); break;
    case KeyCommand::Redo: DrawingCanvas().Redo(); break;
    case KeyCommand::Zoom: ShowZoom(!IsZoomed()); break;
    case KeyCommand::Spotlight: ShowSpotlight(!IsSpotlightShown()); break;
    case KeyCommand::Whiteboard: ToggleBoard(kWhiteboard); break;
    case KeyCommand::Blackboard: ToggleBoard(kBlackboard); break;
    case KeyCommand::ToggleSmoothInk: SetSmoothInk(!IsSmoothInk()); break;
    }
}

// Silent when the snapshot was both saved and copied; otherwise each failure adds its own
// sentence.
void MarkerApp::ReportSnapshot(const SnapshotResult& result)
{
    if (!result.savedPath.empty() && result.onClipboard)
        return;
    std::wstring text;
    if (result.savedPath.empty())
        text = L"The snapshot could not be saved: " + result.failure + L".";
    if (!result.onClipboard)
        text += std::wstring(text.empty() ? L"" : L" ") + L"The snapshot could not be put on the clipboard.";
    // Past the early return, being on the clipboard means that the save failed, so text already
    // holds that sentence and the leading space fits.
    if (result.onClipboard)
        text += L" It is on the clipboard.";
    m_balloon.Show(m_dlgToolbar, L"Snapshot", text);
}
