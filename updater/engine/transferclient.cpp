/*
 * Ends a failed transfer in one place for every client: the connection is dropped, then finished()
 * is emitted with an error and a loggable reason.
 */
#include "transferclient.h"

void TransferClient::fail(QNetworkReply::NetworkError error, const QString &reason)
{
    // Before the signal, because a slot may call retrieve() at once, and a later abort() would end
    // that new transfer.
    abort();
    emit finished(error, reason);
}

void TransferClient::failForSocket(const QAbstractSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(QNetworkReply::ConnectionRefusedError, QStringLiteral("connection refused"));
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(QNetworkReply::HostNotFoundError, QStringLiteral("host not found"));
        return;
    case QAbstractSocket::RemoteHostClosedError:
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("the server closed the connection"));
        return;
    default:
        // Qt's socket texts name no address.
        fail(QNetworkReply::UnknownNetworkError, socket.errorString());
        return;
    }
}
