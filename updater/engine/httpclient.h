#pragma once

#include "transferclient.h"

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QSslSocket>

// Fetches files with HTTP/1.1 GET over http:// and https:// on one
// persistent connection, reused for every file from the same server, read
// straight from the socket in the caller's thread. HTTPS verifies the
// server's certificate and host name with the configuration given.
// Credentials in an address are sent with the request (Basic), and kept on
// a redirect only to the same host and port; a redirect to another host is
// followed only to https://. A request sent ahead goes out only on a kept
// connection after a complete response, so there is never more than one
// request on the connection whose response has not been read.
class HttpClient : public TransferClient
{
public:
    // What the socket may hold for us before it stops reading.
    static const qint64 ReadBufferSize = 64 * 1024;
    static const int MaxRedirects = 20;

    explicit HttpClient(QObject *parent = nullptr);

    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // For https://; a change closes the connection.
    void setTlsConfiguration(const QSslConfiguration &configuration);

    void retrieve(const QUrl &url) override;
    void sendAhead(const QUrl &url) override;
    qint64 read(char *data, qint64 maxSize) override;
    void abort() override;

private:
    // Ahead: a request sent ahead (sendAhead) is out, and its
    // response is left unread until that address is retrieved.
    enum class Step { Idle, Connecting, Ahead, Head, Body, ChunkSize, ChunkEnd, Trailer, Complete };

    void begin(const QUrl &url);
    void expectResponse(const QUrl &url);
    void sendRequest();
    void writeRequest();
    void onReadyRead();
    bool readHead();
    void onHead(int status, const QByteArray &version, const QList<QByteArray> &headers);
    bool readChunkFraming();
    void finishIfComplete();
    void redirect(const QByteArray &location);
    void onSocketError(QAbstractSocket::SocketError error);

    QSslSocket socket;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QUrl address; // of the current request
    QUrl sentAhead; // the address whose request went out ahead
    QUrl origin; // scheme, host and port the socket is connected to
    QByteArray head; // the response head read so far
    QString certificateProblems;
    Step step = Step::Idle;
    qint64 remaining = 0; // of the body, or of the current chunk; -1: until the server closes
    bool chunked = false;
    bool framingError = false; // the chunked framing made no sense
    bool keepAlive = false;
    bool reused = false; // the request went out on a connection kept from an earlier one
    bool responseStarted = false;
    int redirects = 0;
};
