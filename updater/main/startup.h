#pragma once

#include <QString>

class QApplication;

// The updater's entry point: single-instance guard, the end of an installation
// that was cut off (installation.h), style, settings, choice of
// the update server, the window and the event loop. Returns the exit code
// (exitcode.h): how the update run ended.
int runUpdater(int &argc, char **argv);

// Applies the compiled-in style sheet ":/style" to the application and builds
// the application palette from the colour at characters 20 to 26 of its text.
// Does nothing when the resource is missing.
void applyStyleSheet(QApplication &app);

// The server index from "config/user.ini"; 0 when missing or not a number.
int readServerIndex();

// The proxy from "config/user.ini" ([Network] Proxy=): an address, "direct",
// or empty for the system's settings.
QString readProxySetting();
