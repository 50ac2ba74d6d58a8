/*
 * Runs a child process with debug logging on and accumulates its standard error.
 */
#include "updaterrun.h"

UpdaterRun::UpdaterRun(const QString &program, const QString &folder, const QStringList &arguments, QProcessEnvironment environment)
{
    // Replaces any value the caller's environment already holds.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForStarted();
}

UpdaterRun::~UpdaterRun()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

QString UpdaterRun::log()
{
    // Reading empties the buffer, so earlier output survives only in logText.
    logText += QString::fromUtf8(process.readAllStandardError());
    return logText;
}
