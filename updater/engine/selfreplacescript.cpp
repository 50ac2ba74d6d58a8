#include "selfreplacescript.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#ifdef Q_OS_WIN

QString selfReplaceScriptText(const QString &programName)
{
    // %cd% is left for the command interpreter: the folder it was started in.
    const QStringList lines = {
        QStringLiteral("@echo off"),
        QStringLiteral("TASKKILL /F /IM %1"),
        QStringLiteral("copy %cd%\\cache\\%1 %cd%"),
        QStringLiteral("del /q %cd%\\cache\\%1"),
        QStringLiteral("exit"),
    };
    QStringList written;
    for (const QString &line : lines)
        written << QString(line).replace(QStringLiteral("%1"), programName);
    return written.join(QLatin1Char('\n'));
}

#else

QString selfReplaceScriptText(const QString &programName)
{
    // The script is started while the updater is still tearing down: give it
    // a moment to end by itself, then end it by its process id. The new copy
    // is renamed into place, which works even over a program still mapped.
    const QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("pid=%2"),
        QStringLiteral("i=0"),
        QStringLiteral("while kill -0 \"$pid\" 2>/dev/null && [ \"$i\" -lt 50 ]; do sleep 0.1; i=$((i + 1)); done"),
        QStringLiteral("kill -9 \"$pid\" 2>/dev/null"),
        QStringLiteral("cp -f 'cache/%1' '%1.new' && chmod 755 '%1.new' && mv -f '%1.new' '%1'"),
        QStringLiteral("rm -f 'cache/%1'"),
        QStringLiteral("exit"),
    };
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QStringList written;
    for (const QString &line : lines)
        written << QString(line).replace(QStringLiteral("%1"), programName).replace(QStringLiteral("%2"), pid);
    return written.join(QLatin1Char('\n'));
}

#endif

bool writeSelfReplaceScript(const QString &programName)
{
    QFile script(SelfReplaceScriptName);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    script.write(selfReplaceScriptText(programName).toUtf8());
    return true;
}
