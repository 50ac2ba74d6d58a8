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
    const QString script = QDir(appFolder).absoluteFilePath(SelfReplaceScriptName);
#ifdef Q_OS_WIN
    QProcess::startDetached(QDir::toNativeSeparators(script), {}, appFolder);
#else
    QProcess::startDetached(QStringLiteral("/bin/sh"), {script}, appFolder);
#endif
}
