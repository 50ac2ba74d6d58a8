#pragma once

#include <QString>

// The script that replaces the updater's own program file once the updater
// has ended: it ends the old updater, copies cache/<program> over <program>
// in the working folder and deletes the fetched copy. Written by the update
// procedure, deleted by the window's constructor, started by its destructor.
#ifdef Q_OS_WIN
inline const QString SelfReplaceScriptName = QStringLiteral("QN.bat");
#else
inline const QString SelfReplaceScriptName = QStringLiteral("QN.sh");
#endif

// The script's text for the program file name programName (as found in the
// working folder and in its "cache" folder).
QString selfReplaceScriptText(const QString &programName);

// Writes the script into the working folder; false when it could not be opened.
bool writeSelfReplaceScript(const QString &programName);
