#include "programlaunch.h"

#include "programnames.h"
#include "selfreplacescript.h"

#include <QDir>
#include <QProcess>

void startMainProgram()
{
#ifdef Q_OS_WIN
    QProcess::startDetached(MainProgramName, {});
#else
    QProcess::startDetached(QDir::current().absoluteFilePath(MainProgramName), {});
#endif
}

void startSelfReplaceScript(const QString &appFolder)
{
#ifdef Q_OS_WIN
    // The command interpreter with the script's bare name, in its folder: no
    // folder name (spaces, Chinese letters) goes through a command line.
    const QString interpreter = qEnvironmentVariable("ComSpec", QStringLiteral("cmd.exe"));
    QProcess::startDetached(interpreter, {QStringLiteral("/d"), QStringLiteral("/c"), SelfReplaceScriptName}, appFolder);
#else
    QProcess::startDetached(QStringLiteral("/bin/sh"), {QDir(appFolder).absoluteFilePath(SelfReplaceScriptName)}, appFolder);
#endif
}
