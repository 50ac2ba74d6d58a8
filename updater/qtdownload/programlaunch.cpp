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

void startSelfReplaceScript()
{
#ifdef Q_OS_WIN
    QProcess::startDetached(SelfReplaceScriptName, {});
#else
    QProcess::startDetached(QStringLiteral("/bin/sh"), {SelfReplaceScriptName});
#endif
}
