#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

// Fetches files over FTP on one control connection that stays logged in
// between files: the first file costs the login (USER, PASS, TYPE I), every
// further file from the same server and login only EPSV (or PASV) and RETR.
// The data connection goes to the control connection's peer whatever address
// a PASV reply names, so a server cannot point it at another host.
//
// One transfer at a time: retrieve(), then readyRead() and body() until
// finished(). A transfer ended any other way (abort()) drops the connection;
// the next retrieve() logs in again.
class FtpClient : public QObject
{
    Q_OBJECT

public:
    // What the data socket may hold for us before it stops reading.
    static const qint64 DataBufferSize = 4 * 1024 * 1024;

    explicit FtpClient(QObject *parent = nullptr);

    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Starts fetching the file at url (ftp://[user[:password]@]host[:port]/path).
    void retrieve(const QUrl &url);
    // The file's bytes as they arrive (read only).
    QIODevice &body() { return data; }
    // Ends the current transfer, if any, and closes the connection.
    void abort();

signals:
    void readyRead();
    // The transfer has ended: NoError once the server confirmed the whole
    // file; otherwise the reason fits a log (no password, no address).
    void finished(QNetworkReply::NetworkError error, const QString &reason);

private:
    enum class Step { Idle, Connecting, Greeting, User, Password, Type, ExtendedPassive, Passive, Retrieve, Transfer };

    bool isLoggedInFor(const QUrl &url) const;
    void connectControl();
    void send(const QByteArray &command, Step next);
    void readReplies();
    void onReply(int code, const QByteArray &text);
    void openData(quint16 port);
    void onDataClosed();
    void finishIfComplete();
    void onControlError(QAbstractSocket::SocketError error);
    void fail(QNetworkReply::NetworkError error, const QString &reason);

    QTcpSocket control;
    QTcpSocket data;
    QUrl server; // the login the control connection has (or is getting)
    QByteArray path;
    QByteArray multiLineCode; // set while a multi-line reply is being read
    Step step = Step::Idle;
    bool loggedIn = false;
    bool reused = false; // this transfer began on a connection logged in before
    bool extendedPassiveRefused = false;
    bool confirmed = false; // the server said the file was sent
    bool dataClosed = false;
};
