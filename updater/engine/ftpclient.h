#pragma once

#include "transferclient.h"

#include <QByteArray>
#include <QTcpSocket>

// Fetches files over FTP on one control connection that stays logged in
// between files: the first file costs the login (USER, PASS, TYPE I), every
// further file from the same server and login only EPSV (or PASV) and RETR.
// The data connection goes to the control connection's peer whatever address
// a PASV reply names, so a server cannot point it at another host. A
// transfer ended by abort() drops the connection; the next one logs in again.
class FtpClient : public TransferClient
{
public:
    // What the data socket may hold for us before it stops reading. Larger
    // reads came in freshly mapped memory: a page fault per page.
    static const qint64 DataBufferSize = 256 * 1024;

    explicit FtpClient(QObject *parent = nullptr);

    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // url: ftp://[user[:password]@]host[:port]/path
    void retrieve(const QUrl &url) override;
    qint64 read(char *bytes, qint64 maxSize) override { return data.read(bytes, maxSize); }
    void abort() override;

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
    void onControlError();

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
