// What the canvas needs of the program around it: the toolbar's place (the
// router leaves its rectangle alone), the Release command, the pen width, raising the
// toolbar above the canvas, the cursor window that carries the tool's
// cursor where the canvas is transparent, and the monitors. The application
// implements it.
#pragma once

#include "canvas/monitorlayout.h"

#include <windows.h>

class CanvasHost {
public:
    // The toolbar's window rectangle in screen coordinates, as it is now.
    virtual RECT GetToolbarRect() const = 0;
    // The toolbar's Release command: shows Release as the current tool and
    // selects ToolRelease on the canvas.
    virtual void RequestRelease() = 0;
    // Puts the toolbar at the top of the always-on-top windows.
    virtual void RaiseToolbar() = 0;
    // Parks the cursor window off-screen, shown with `cursor`, or hides it
    // when there is none.
    virtual void ShowCursorWindow(HCURSOR cursor) = 0;
    // Centres the cursor window on `pt`, shown, directly behind `canvas`.
    virtual void PlaceCursorWindow(POINT pt, HWND canvas) = 0;
    // The monitors as they are now.
    virtual MonitorLayout GetMonitorLayout() const = 0;
    // After the monitors changed: brings the toolbar back to where it
    // opens when its monitor is gone.
    virtual void KeepToolbarOnAMonitor(const MonitorLayout& layout) = 0;
    // Ctrl+wheel while drawing: the next wider (`steps` > 0) or narrower
    // pen width, as if its sample had been picked.
    virtual void StepPenWidth(int steps) = 0;
    // Whether the modifier key `virtualKey` (VK_SHIFT, VK_CONTROL) is held
    // now, as the keyboard hook has seen it while drawing (the system's
    // own key state may lag behind the input).
    virtual bool IsKeyHeld(int virtualKey) const = 0;
    // A text box opened (the keys go to it, not to the drawing-mode keys)
    // or closed.
    virtual void TypingChanged(bool typing) = 0;

protected:
    ~CanvasHost() = default;
};
