/*
 * Creates the canvas's window from the dialog template, makes it inert, then sizes and shows it
 * without activating it.
 */
#include "app/canvaswindow.h"

#include "canvas/inertpopup.h"
#include "res/resource.h"

void CreateCanvasWindow(OverlayCanvas& canvas, const RECT& desktop)
{
    canvas.Create(IDD_OVERLAY_CANVAS);
    MakeInertPopup(canvas);
    canvas.SetWindowPos(HWND_TOPMOST, desktop.left, desktop.top, desktop.right - desktop.left + 1,
                        desktop.bottom - desktop.top + 1, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}
