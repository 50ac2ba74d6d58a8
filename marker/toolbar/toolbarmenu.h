// The menu a right click on the toolbar opens: the program's options, each
// an item checked while it is on. An option is one line of the table in
// toolbarmenu.cpp.
#pragma once

#include "toolbar/toolbarcommands.h"

#include <windows.h>

// Shows the menu at `at` (screen coordinates), owned by `owner`, and
// switches the option chosen from it.
void ShowToolbarMenu(HWND owner, ToolbarCommands& commands, POINT at);
