#include "serverprocess.h"

#include <QTimer>

namespace {

// The interpreter that sees the system's pyftpdlib package.
const QString Python = QStringLiteral("/usr/bin/python3");
// Generous: the web server makes its test CA and certificates first.
const int StartTimeoutMs = 30000;
const int StopTimeoutMs = 5000;

} // namespace

ServerProcess::~ServerProcess()
{
    stop();
}

QList<int> ServerProcess::start(const QString &script, const QStringList &arguments)
{
    stop();
    lastScript = script;
    lastArguments = arguments;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(Python, QStringList {script} + arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(StartTimeoutMs))
        return {};
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(StartTimeoutMs)) {
            stop();
            return {};
        }
    }
    QList<int> ports;
    for (const QString &word : QString::fromLatin1(process.readLine()).simplified().split(QLatin1Char(' '))) {
        const int port = word.toInt();
        if (port <= 0) {
            stop();
            return {};
        }
        ports << port;
    }
    return ports;
}

void ServerProcess::outage(int ms, const QStringList &moreArguments)
{
    stop();
    const QStringList arguments = lastArguments + moreArguments;
    QTimer::singleShot(ms, &process, [this, arguments] { start(lastScript, arguments); });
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
