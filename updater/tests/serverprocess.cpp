#include "serverprocess.h"

ServerProcess::~ServerProcess()
{
    stop();
}

QList<int> ServerProcess::readPorts(QIODevice &server)
{
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(StartTimeoutMs))
            return {};
    }
    QList<int> ports;
    for (const QString &word : QString::fromLatin1(server.readLine()).simplified().split(QLatin1Char(' '))) {
        const int port = word.toInt();
        if (port <= 0)
            return {};
        ports << port;
    }
    return ports;
}

void ServerProcess::outage(int ms, const QStringList &moreArguments)
{
    stop();
    const QStringList arguments = lastArguments + moreArguments;
    restart.disconnect();
    restart.setSingleShot(true);
    QObject::connect(&restart, &QTimer::timeout, [this, arguments] { start(lastScript, arguments); });
    restart.start(ms);
}
