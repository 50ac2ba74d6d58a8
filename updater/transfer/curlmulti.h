#pragma once

#include "curlhandles.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

// libcurl's multi interface driven by the Qt event loop that runs it: a
// QSocketNotifier per socket and direction that libcurl asks to watch, one
// single-shot QTimer for the time-out it asks for, and
// curl_multi_socket_action from both. Transfers added here share libcurl's
// connection cache, so one connection (and one FTP login) per server serves
// every transfer of the object's life.
//
// libcurl 7.88 does not always ask to watch every socket it waits on: while
// an FTP data connection is being opened and its TLS handshake is pending,
// it asks only for the data connection (at times not even that) and not for
// the control connection, whose reply it needs first. vsftpd begins the data
// connection's handshake only after RETR, so such a transfer would wait
// forever. Every socket that libcurl opens is therefore known here (it opens
// and closes them through this object); while transfers run, one that
// libcurl does not watch is watched for data (and for its connection being
// made) all the same, and its events run curl_multi_perform, which moves
// every transfer on whatever it waits for. Where libcurl's TLS reads ahead
// (Schannel), running transfers are also run every 100 ms in which nothing
// else ran them.
class CurlMulti : public QObject
{
    Q_OBJECT

public:
    explicit CurlMulti(QObject *parent = nullptr);
    ~CurlMulti() override;

    CurlMulti(const CurlMulti &) = delete;
    CurlMulti &operator=(const CurlMulti &) = delete;

    // Starts easy; finished() tells when it has ended.
    void add(CURL *easy);
    // Stops easy wherever it is (a transfer left half-way loses its connection).
    // Never from inside one of easy's own callbacks.
    void remove(CURL *easy);

signals:
    // easy's transfer has ended with result; it is still added.
    void finished(CURL *easy, CURLcode result);

private:
    struct SocketWatch
    {
        int curlWants = CURL_POLL_NONE; // what libcurl asks to watch
        bool opened = false; // libcurl opened it through openSocket
        bool connected = false; // it has been writable once
        bool unreadLeft = false; // libcurl left data (or the end) unread: not its turn yet
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static curl_socket_t onOpen(void *self, curlsocktype, curl_sockaddr *address);
    static int onClose(void *self, curl_socket_t socket);
    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
    static int onTimer(CURLM *, long timeoutMs, void *self);
    void watch(curl_socket_t socket, int what);
    void arm(curl_socket_t socket, SocketWatch &watched);
    void armAll();
    void onReady(curl_socket_t socket, QSocketNotifier::Type type);
    void act(curl_socket_t socket, int events);
    void performAll();
    void rerunIfStuck();
    void runAgainWhenIdle();
    void reportFinished();

    CurlMultiHandle multi;
    QTimer timer;
    QTimer rerun;
    QTimer idleRun;
    bool eventSinceIdleRun = false; // libcurl ran since idleRun last fired
    std::map<curl_socket_t, SocketWatch> sockets;
    int running = 0; // transfers libcurl is running
};
