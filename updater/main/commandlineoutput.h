#pragma once

#include <QString>

// Shows the text of --help or --version, or why a command line was refused
// (isError), where the user who typed it looks. On Windows the updater is a
// windowed program without a console of its own: the text goes to the
// streams it was started with (a pipe, a file), else to the console of the
// program that started it (cmd, PowerShell), else, started from Explorer,
// into a message box.
void showCommandLineText(const QString &text, bool isError);
