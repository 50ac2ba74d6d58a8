#pragma once

#include <QString>

// The child side of the end-to-end tests: runs the updater window in the
// current working folder against a server and reports what it showed on
// standard output, one tab-separated record per line:
//   status <text>                      every new text of the status line, in order
//   box <title> <text> <buttons> <has a parent 0|1> <icon>
//                                      every message box, found and dismissed
//   window <visible 0|1>               the window, when the status line showed how the run ended
//   widget <name> <visible 0|1> <text> the window's widgets when the run ended
// The window is closed once the status line shows how the run ended (and any
// box shown with it is dismissed), as a user would.
// With UPDATE_WINDOW_SCREENSHOT set to a .png path, the window at completion
// and each message box (suffix "-box") are saved as pictures.
// With UPDATE_WINDOW_BOX_ANSWER set to "retry" or "cancel", boxes with that
// button are answered with it (Retry after 300 ms, as a user who reads).
// With closeWhenStatusContains set, the window is also closed the first time
// the status line contains that text (a user closing it during a download).
// Returns the exit code the updater program gives for how the run ended.
int runUpdateWindow(int &argc, char **argv, const QString &serverBase, const QString &closeWhenStatusContains);
