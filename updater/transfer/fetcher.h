#pragma once

#include "curlhandles.h"
#include "curlmulti.h"
#include "proxysetting.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <vector>

class QIODevice;

// How a transfer ended.
enum class FetchOutcome {
    Done, // the server sent the whole body
    Stalled, // no data for the stall limit (or, before any data of the run, the first-data limit)
    Cancelled, // cancel() was called
    Failed, // see FetchResult::error and FetchResult::reason
};

struct FetchResult
{
    FetchOutcome outcome = FetchOutcome::Failed;
    // Bytes of the file the sink holds: those it held before (resumeFrom)
    // and, unless writing failed, those received.
    qint64 received = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool certificateRefused = false; // the server's certificate could not be verified
    bool proxyRefused = false; // the proxy refused the connection or the account
    bool resumeRefused = false; // the server cannot continue at resumeFrom: fetch the whole file
    bool sinkRefused = false; // the sink took less than it was given: fetching again cannot help
    QString reason; // why it failed, fit for a log: never the address or a password
};

// Fetches ftp://, ftps:// (implicit TLS), ftpes:// (explicit TLS), http://
// and https:// addresses one at a time into a sink through libcurl, each
// call waiting in a nested event loop so that the caller's window stays
// responsive. The transfers of one Fetcher share one connection per server,
// so connections and FTP logins are reused across files; HTTP/2 is used
// where an HTTPS server offers it.
//
// Stall rules: once data has flowed in this Fetcher's life, a wait ends as
// stalled after 5 s without data; before that a wait without any data ends
// as stalled after 30 s (a server that accepts and never answers).
// A connection that drops or is refused is tried again at once, on a new
// connection (a kept one may have been closed by the server, or its TLS
// session be no longer good for the server's data connections); once data
// has flowed, again after 1, 2, 4 ... s as long as the time without data
// stays within the stall limit (a short outage; past it, the fetch ends as
// stalled). Each try continues where the sink ends.
// TLS (HTTPS and FTPS) is verified against the system's trust store plus
// any extra CA certificates. A redirect to another host is followed only to
// https://, with the credentials kept only for the same host and port.
class Fetcher : public QObject
{
    Q_OBJECT

public:
    static const int StallLimitMs = 5000;
    static const int FirstDataLimitMs = 30000;
    static const int MaxRedirects = 20;

    explicit Fetcher(QObject *parent = nullptr);
    ~Fetcher() override;

    Fetcher(const Fetcher &) = delete;
    Fetcher &operator=(const Fetcher &) = delete;

    // CA certificates (PEM) trusted for TLS besides the system's; libcurl
    // reads them, with the TLS library it was built with.
    void setExtraCaCertificates(const QByteArray &pem);
    void setProxy(const ProxySetting &setting) { proxy = setting; }
    // For tests that cannot wait for the real limits.
    void setStallLimits(int stallMs, int firstDataMs);

    // Fetches url into sink. A body longer than sizeLimit (when not negative)
    // ends the transfer as failed as soon as it shows. With resumeFrom, the
    // sink already holds that many bytes of the file: only the rest is
    // asked for (HTTP Range, FTP REST) and appended. Over HTTP the rest is
    // taken only from a 206 whose Content-Range starts there and, when an
    // earlier response of this Fetcher named a validator (ETag or
    // Last-Modified), only while it is unchanged; otherwise the result says
    // resumeRefused and nothing is written.
    // validator, when given, is the one the server named when the sink's
    // bytes came (validatorSeen()), from a Fetcher before this one: the rest
    // is taken only while the server names the same (FTP: the same size and
    // modification time).
    FetchResult fetch(
        const QUrl &url, QIODevice &sink, qint64 sizeLimit = -1, qint64 resumeFrom = 0, const QByteArray &validator = QByteArray());

    // Ends a running wait as cancelled; every later fetch is cancelled at once.
    void cancel();
    bool isCancelled() const { return cancelled; }

    // Bytes of the current (or last) file the sink holds.
    qint64 received() const { return current.received; }
    // Stalls counted since the last reset.
    int stallCount() const { return stalls; }
    void resetStallCount() { stalls = 0; }

signals:
    void dataArrived(qint64 received);
    void stalled();
    void failed(QNetworkReply::NetworkError code);
    // The server named the validator of the file being fetched (HTTP: ETag,
    // or else Last-Modified; FTP: size and modification time, asked for only
    // while this signal is connected), before the file's first byte.
    void validatorSeen(const QByteArray &validator);

private:
    static size_t onData(char *data, size_t, size_t size, void *self);
    static size_t onHeader(char *data, size_t, size_t size, void *self);
    void transfer(const QUrl &url);
    bool wait(int ms);
    void failLostConnection();
    bool prepare(const QUrl &url, bool fresh);
    bool takeHeader(const QByteArray &line);
    bool takeFtpReply(const QByteArray &line);
    QByteArray knownValidator(const QUrl &url) const;
    bool refuseResume();
    void noteValidator();
    bool take(const char *data, qint64 size);
    void onFinished(CURLcode result);
    bool isProxyRefusal(CURLcode result) const;
    void trust(const QByteArray &pem);
    bool writeBuffered();
    void end(FetchOutcome outcome, const QString &reason = QString());

    CurlMulti multi;
    CurlEasy easy;
    CurlList requestHeaders;
    const QByteArray systemRoots; // PEM, where libcurl's TLS is handed them (systemroots.h)
    ProxySetting proxy;
    QEventLoop loop;
    QTimer stallTimer;
    QTimer pauseTimer; // between tries after a lost connection
    QElapsedTimer sinceData; // since the current fetch's latest data
    std::vector<char> buffer;
    qint64 buffered = 0; // bytes in buffer not yet written to target
    char errorText[CURL_ERROR_SIZE] = {};

    // The current transfer.
    QIODevice *target = nullptr;
    QUrl address; // what is asked for now (after redirects)
    QByteArray proxyAddress; // the proxy it goes through; empty for none
    qint64 limit = -1;
    qint64 resumeAt = 0;
    long status = 0; // of the latest HTTP response head
    qint64 rangeStart = -1; // where its Content-Range starts
    QByteArray validator; // its ETag, or else its Last-Modified; FTP: SIZE and MDTM
    QByteArray givenValidator; // for the current fetch, from the caller
    QUrl redirectTarget;
    bool lostConnection = false; // the try ended by losing its connection
    struct
    {
        QNetworkReply::NetworkError error;
        QString reason;
    } lost; // how
    bool proxyChallenged = false; // the proxy asked for its account (407)
    FetchResult current;
    bool ended = false;

    QHash<QUrl, QByteArray> validators; // of the files fetched, for resuming them
    bool dataFlowed = false;
    bool cancelled = false;
    int stalls = 0;
    int stallLimitMs = StallLimitMs;
    int firstDataLimitMs = FirstDataLimitMs;
};
