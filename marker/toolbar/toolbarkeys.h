// The keys the toolbar acts on when it has the keyboard focus (after a click
// on it, a text box or a menu). It is worked with the mouse, and a key
// pressed at it out of habit, such as a second Enter after a text, must
// neither end the program nor take the drawing away: Enter presses no
// button, and Space presses a tool button only, never Clear, minimise or
// close. Everything else is as in any dialog: Tab and the arrows move the
// focus, the menu key and Shift+F10 open the menu, and Escape ends the
// program (while drawing, the keyboard hook takes it first).
#pragma once

#include <windows.h>

// Whether the toolbar drops `msg`, a message for the toolbar or one of its
// controls, before the dialog manager and the controls see it;
// `onCommandButton`: it is for Clear, minimise or close.
bool ToolbarDropsKey(const MSG& msg, bool onCommandButton);
