#include "serverprocess.h"

namespace {

// The interpreter that sees the system's pyftpdlib package.
const QString Python = QStringLiteral("/usr/bin/python3");

} // namespace

QList<int> ServerProcess::start(const QString &script, const QStringList &arguments)
{
    stop();
    lastScript = script;
    lastArguments = arguments;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(Python, QStringList {script} + arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(StartTimeoutMs))
        return {};
    const QList<int> ports = readPorts(process);
    if (ports.isEmpty())
        stop();
    return ports;
}

void ServerProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(StopTimeoutMs)) {
        process.kill();
        process.waitForFinished(StopTimeoutMs);
    }
}
