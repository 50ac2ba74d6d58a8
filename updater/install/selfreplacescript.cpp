#include "selfreplacescript.h"

#include "updatepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// %1 the program's name, %2 the updater's process id, %3 the installation
// journal's path.
QString fillIn(const QStringList &lines, const QString &programName, qint64 updaterPid, const QString &journal)
{
    // One pass, so that a name holding "%2" is not filled in again.
    return lines.join(QLatin1Char('\n')).arg(programName, QString::number(updaterPid), journal);
}

} // namespace

QString windowsSelfReplaceScript(const QString &programName, qint64 updaterPid)
{
    // %~dp0 is the script's own folder with its final backslash, expanded by
    // the command interpreter itself, so no folder name (spaces, non-ASCII
    // letters) is ever written into the script. A "%" in a batch file must
    // be doubled to stand for itself. The move (one rename, so the program
    // file is whole at every instant) is retried for a few seconds in case
    // the ended updater's program file is still held open. The journal goes
    // with the last change of the installation.
    const QString program = QString(programName).replace(QStringLiteral("%"), QStringLiteral("%%"));
    const QStringList lines = {
        QStringLiteral("@echo off"),
        QStringLiteral("taskkill /F /PID %2 >nul 2>&1"),
        QStringLiteral("set tries=0"),
        QStringLiteral(":move"),
        QStringLiteral("move /Y \"%~dp0cache\\%1\" \"%~dp0%1\" >nul 2>&1 && goto moved"),
        QStringLiteral("set /a tries+=1"),
        QStringLiteral("if %tries% geq 10 exit"),
        QStringLiteral("ping -n 2 127.0.0.1 >nul"),
        QStringLiteral("goto move"),
        QStringLiteral(":moved"),
        QStringLiteral("del /Q \"%~dp0%3\" >nul 2>&1"),
        QStringLiteral("exit"),
    };
    return fillIn(lines, program, updaterPid, QDir::toNativeSeparators(InstallJournalName));
}

QString posixSelfReplaceScript(const QString &programName, qint64 updaterPid)
{
    // The script is started while the updater is still tearing down: give it
    // a moment to end by itself, then end it by its process id. The new copy
    // (startable since it was staged) is renamed into place in one step,
    // which works even over a program still mapped; the journal goes once
    // that is on the disk.
    QString program = programName;
    program.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    const QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("cd \"$(dirname \"$0\")\" || exit 1"),
        QStringLiteral("pid=%2"),
        QStringLiteral("i=0"),
        QStringLiteral("while kill -0 \"$pid\" 2>/dev/null && [ \"$i\" -lt 50 ]; do sleep 0.1; i=$((i + 1)); done"),
        QStringLiteral("kill -9 \"$pid\" 2>/dev/null"),
        QStringLiteral("mv -f 'cache/%1' '%1' || exit 1"),
        QStringLiteral("sync . 2>/dev/null"),
        QStringLiteral("rm -f '%3'"),
        QStringLiteral("sync cache 2>/dev/null"),
        QStringLiteral("exit"),
    };
    return fillIn(lines, program, updaterPid, InstallJournalName);
}

QString selfReplaceScriptText(const QString &programName)
{
    const qint64 pid = QCoreApplication::applicationPid();
#ifdef Q_OS_WIN
    return windowsSelfReplaceScript(programName, pid);
#else
    return posixSelfReplaceScript(programName, pid);
#endif
}

bool writeSelfReplaceScript(const QString &appFolder, const QString &programName)
{
    QFile script(QDir(appFolder).filePath(SelfReplaceScriptName));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray text = selfReplaceScriptText(programName).toUtf8();
    return script.write(text) == text.size() && script.flush();
}
