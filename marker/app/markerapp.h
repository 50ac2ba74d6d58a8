// The application object: owns the toolbar, the cursor window and the
// canvas, starts them up, installs the mouse hook and runs the toolbar as
// the program's only message loop.
#pragma once

#include "app/cursorwindow.h"
#include "app/keyboardcommands.h"
#include "app/startupcalls.h"
#include "canvas/overlaycanvas.h"
#include "framework/afxwin.h"
#include "toolbar/toolbardialog.h"
#include "toolbar/toolbarobserver.h"
#include "widgets/balloonnotice.h"

class MarkerApp : public CWinApp, private ToolbarObserver, private KeyCommandTarget {
public:
    explicit MarkerApp(const StartupCalls& calls = SystemStartupCalls());

    // Runs the whole program; always FALSE, so the process ends when the
    // toolbar closes.
    BOOL InitInstance() override;
    // Removes the hook.
    int ExitInstance() override;

    // Creates the canvas over the desktop and the hidden cursor window
    // behind it (start-up before the hook).
    void CreateWindows();
    // Parks the cursor window off-screen, shown with `cursor`, or hides it.
    void ShowCursorWindow(HCURSOR cursor);

    ToolbarDialog m_dlgToolbar;
    CursorWindow m_wndCursor;
    OverlayCanvas m_dlgCanvas;

private:
    // The user's choices on the toolbar, remembered for the next run.
    void OnPenChosen(COLORREF color, int width) override;
    void OnToolChosen(ToolKind tool) override;
    void OnToolbarMoved(POINT topLeft) override;
    void OnToolbarReady() override;
    void OnKeyCommand(KeyCommand command) override;
    void ChooseToolFromKeyboard(ToolKind tool);
    void SaveSnapshot();

    StartupCalls m_calls;
    KeyboardCommands m_keyboard{*this};
    BalloonNotice m_balloon;
    // The tool Ctrl+Alt+D switches drawing on with.
    ToolKind m_nDrawingTool = ToolHighlighter;
};

MarkerApp& GetMarkerApp();
