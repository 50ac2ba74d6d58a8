#include "serverprocess.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>

#include <winsock2.h>

// The broker's port, given by the test session (scripts/lib/session.sh).
static const char BrokerPortVariable[] = "UPDATER_SERVER_BROKER_PORT";

QList<int> ServerProcess::start(const QString &script, const QStringList &arguments)
{
    stop();
    lastScript = script;
    lastArguments = arguments;
    const int port = qEnvironmentVariableIntValue(BrokerPortVariable);
    if (port <= 0) {
        qWarning() << "No server broker: run the tests in the session scripts/lib/session.sh updater-windows";
        return {};
    }
    broker.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!broker.waitForConnected(StartTimeoutMs))
        return {};
    const QJsonArray request = QJsonArray::fromStringList(QStringList {script} + arguments);
    broker.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const QList<int> ports = readPorts(broker);
    if (ports.isEmpty())
        stop();
    return ports;
}

// Our end of the connection is shut for sending; the broker then stops the
// server and closes its end, which is waited for: the server's ports are
// free when this returns.
void ServerProcess::stop()
{
    if (broker.state() == QAbstractSocket::UnconnectedState)
        return;
    ::shutdown(SOCKET(broker.socketDescriptor()), SD_SEND);
    while (broker.state() == QAbstractSocket::ConnectedState && broker.waitForReadyRead(2 * StopTimeoutMs))
        broker.readAll();
    broker.abort();
}
