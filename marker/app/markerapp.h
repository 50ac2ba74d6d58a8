// The application object: owns the toolbar, the cursor window and the
// canvas, starts them up, installs the mouse hook and runs the toolbar as
// the program's only message loop. It is what the canvas and the toolbar
// see of the program (CanvasHost, ToolbarCommands).
#pragma once

#include "app/boardwindow.h"
#include "app/clickrings.h"
#include "app/cursorwindow.h"
#include "app/keyboardcommands.h"
#include "app/markersettings.h"
#include "app/snapshot.h"
#include "app/spotlight.h"
#include "app/startupcalls.h"
#include "app/zoom.h"
#include "canvas/canvashost.h"
#include "canvas/overlaycanvas.h"
#include "framework/afxwin.h"
#include "toolbar/toolbarcommands.h"
#include "toolbar/toolbardialog.h"
#include "widgets/balloonnotice.h"

class MarkerApp : public CWinApp, public CanvasHost, public ToolbarCommands, private KeyCommandTarget {
public:
    explicit MarkerApp(const StartupCalls& calls = SystemStartupCalls());
    MarkerApp(const MarkerApp&) = delete;
    MarkerApp& operator=(const MarkerApp&) = delete;

    // Runs the whole program; always FALSE, so the process ends when the
    // toolbar closes.
    BOOL InitInstance() override;
    // Removes the hook.
    int ExitInstance() override;

    // Creates the canvas over the desktop and the hidden cursor window
    // behind it (start-up before the hook).
    void CreateWindows();

    // CanvasHost
    RECT GetToolbarRect() const override;
    void RequestRelease() override;
    void RaiseToolbar() override;
    void ShowCursorWindow(HCURSOR cursor) override;
    void PlaceCursorWindow(POINT pt, HWND canvas) override;
    MonitorLayout GetMonitorLayout() const override;
    void KeepToolbarOnAMonitor(const MonitorLayout& layout) override;
    void StepPenWidth(int steps) override;
    void TypingChanged(bool typing) override;
    bool IsKeyHeld(int virtualKey) const override;

    // ToolbarCommands: on to the canvas.
    void SelectTool(ToolKind tool) override;
    void ClearAll() override;
    void SetPen(COLORREF color, int width) override;
    RECT GetPrimaryMonitorRect() const override;
    void ToolbarMoved(POINT topLeft) override;
    void ToolbarShown() override;
    bool IsSmoothInk() const override;
    void SetSmoothInk(bool smooth) override;
    bool IsWhiteboardShown() const override;
    void ShowWhiteboard(bool shown) override;
    bool IsBlackboardShown() const override;
    void ShowBlackboard(bool shown) override;
    bool IsZoomed() const override;
    void ShowZoom(bool shown) override;
    bool IsSpotlightShown() const override;
    void ShowSpotlight(bool shown) override;
    bool AreClicksShown() const override;
    void ShowClicks(bool shown) override;
    void MenuOpen(bool open) override;

    // One mouse event of the desktop, from the hook: seen by the shown
    // clicks and the spotlight, then to the zoom while it is open, else to the
    // canvas's router. False swallows it.
    bool RouteMouseEvent(UINT message, POINT pt, DWORD mouseData);
    // The canvas the strokes go to now: the zoom's ink while it is open.
    OverlayCanvas& DrawingCanvas();

    // Shows the whiteboard (white) or the blackboard (black), or takes it
    // away when it shows already.
    void ToggleBoard(COLORREF color);

    ToolbarDialog m_dlgToolbar;
    CursorWindow m_wndCursor;
    OverlayCanvas m_dlgCanvas;
    BoardWindow m_wndBoard;
    Zoom m_zoom{*this};
    ClickRings m_clickRings;
    Spotlight m_spotlight{[this] { RaiseToolbar(); }, &settingsstore::SaveSpotlightRadius};

private:
    // Just off the top-left corner of the canvas, which covers every monitor.
    POINT CursorWindowParking() const;
    void OnKeyCommand(KeyCommand command) override;
    void ChooseToolFromKeyboard(ToolKind tool);
    // Installs the keyboard hook while a drawing tool is active and neither
    // a text box nor the toolbar's menu has the keys, removes it otherwise.
    void UpdateKeyboardHook();
    void ReportSnapshot(const SnapshotResult& result);
    // The settings of the drawing (tool, pen, kind of ink, held strokes)
    // go to the desktop's canvas and to the zoom's ink alike.
    template <typename Action>
    void ForEachCanvas(Action action);

    StartupCalls m_calls;
    KeyboardCommands m_keyboard{*this};
    BalloonNotice m_balloon;
    SnapshotSaver m_snapshots{[this](const SnapshotResult& result) { ReportSnapshot(result); }};
    // The tool Ctrl+Alt+D switches drawing on with.
    ToolKind m_nDrawingTool = ToolHighlighter;
    // The toolbar's menu is open: it has the keys.
    bool m_bMenuOpen = false;
};

MarkerApp& GetMarkerApp();
