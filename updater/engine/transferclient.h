#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

// A client that fetches files from servers of one kind, one at a time, the
// way the Fetcher drives every scheme: retrieve(), then readyRead() and
// read() until finished(). A transfer ended any other way (abort()) may
// drop the connection; the next retrieve() makes a new one.
class TransferClient : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts fetching the file at url.
    virtual void retrieve(const QUrl &url) = 0;
    // After a complete file: the caller will most likely retrieve url next.
    // A client may send its request now, so that the server prepares it while
    // the caller deals with the file it has; a retrieve() of another address
    // still gets that address and nothing else.
    virtual void sendAhead(const QUrl &url) { Q_UNUSED(url) }
    // Takes up to maxSize bytes of the file that have arrived.
    virtual qint64 read(char *data, qint64 maxSize) = 0;
    // Ends the current transfer, if any, and closes the connection.
    virtual void abort() = 0;

signals:
    void readyRead();
    // The transfer has ended: NoError once the whole file has arrived;
    // otherwise the reason fits a log (no password, no address).
    void finished(QNetworkReply::NetworkError error, const QString &reason);

protected:
    // Aborts, then reports the transfer as failed.
    void fail(QNetworkReply::NetworkError error, const QString &reason);
    // The same for an error of socket, told as QNetworkReply tells it.
    void failForSocket(const QAbstractSocket &socket);
};
