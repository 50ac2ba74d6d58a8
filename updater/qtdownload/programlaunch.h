#pragma once

#include <QString>

// Detached starts of the programs the updater hands over to. Both run from
// the working folder and outlive the updater; whether they started is not
// reported, as nobody would act on it.

// The suite's main program, "repair.exe". On Windows the name is given to the
// system's program search, which looks in the working folder first; elsewhere
// the copy in the working folder is started directly, as the search path
// would not include it.
void startMainProgram();

// The self-replacement script of this platform in the application folder
// appFolder ("QN.bat" through the command interpreter on Windows, "QN.sh"
// through /bin/sh elsewhere), started in that folder.
void startSelfReplaceScript(const QString &appFolder);
