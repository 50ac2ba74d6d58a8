// The application object: owns the toolbar, the cursor window and the
// canvas, starts them up, installs the mouse hook and runs the toolbar as
// the program's only message loop.
#pragma once

#include "app/cursorwindow.h"
#include "app/startupcalls.h"
#include "canvas/overlaycanvas.h"
#include "framework/afxwin.h"
#include "toolbar/toolbardialog.h"

class MarkerApp : public CWinApp {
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
    StartupCalls m_calls;
};

MarkerApp& GetMarkerApp();
