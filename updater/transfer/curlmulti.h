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
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
    static int onTimer(CURLM *, long timeoutMs, void *self);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void reportFinished();

    CurlMultiHandle multi;
    QTimer timer;
    std::map<curl_socket_t, SocketWatch> sockets;
};
