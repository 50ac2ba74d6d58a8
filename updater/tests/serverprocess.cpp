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
