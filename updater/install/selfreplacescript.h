#pragma once

#include <QString>

// The script that replaces the updater's own program file once the updater
// has ended: it ends the old updater by its process id, renames
// cache/<program> over <program> and removes the installation journal, which
// waits for this last change (installation.h). Both files are
// found beside the script itself (the application folder), whatever folder
// the script is started from. Written by the update procedure, deleted by the
// window's constructor, started by its destructor.
#ifdef Q_OS_WIN
inline const QString SelfReplaceScriptName = QStringLiteral("QN.bat");
#else
inline const QString SelfReplaceScriptName = QStringLiteral("QN.sh");
#endif

// The batch file for cmd.exe: every path quoted, the updater ended with
// "taskkill /F /PID", not by its image name (which would end every updater
// of that name on the machine).
QString windowsSelfReplaceScript(const QString &programName, qint64 updaterPid);

// The /bin/sh script for other systems.
QString posixSelfReplaceScript(const QString &programName, qint64 updaterPid);

// This platform's script for this process.
QString selfReplaceScriptText(const QString &programName);

// Writes the script into the application folder appFolder; false when it
// could not be written.
bool writeSelfReplaceScript(const QString &appFolder, const QString &programName);
