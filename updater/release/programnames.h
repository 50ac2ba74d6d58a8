#pragma once

#include <QString>

// File names of the suite as a release lists them. They are the same on every
// platform, so one release manifest serves all of them.
inline const QString UpdaterProgramName = QStringLiteral("download.exe");
inline const QString MainProgramName = QStringLiteral("repair.exe");
// Old copies of the main program, removed after an installation.
inline const QString OldMainProgramPattern = QStringLiteral("repair.*.exe");
