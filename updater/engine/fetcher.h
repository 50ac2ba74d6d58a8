#pragma once

#include "ftpclient.h"
#include "httpclient.h"

#include <QEventLoop>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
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
    qint64 received = 0; // bytes received (and, unless writing failed, written to the sink)
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool certificateRefused = false; // the server's certificate could not be verified
    QString reason; // why it failed, fit for a log: never the address
};

// Fetches ftp://, http:// and https:// addresses one at a time into a sink,
// each call waiting in a nested event loop so that the caller's window stays
// responsive. The transfers of one Fetcher share one connection per kind
// of server, so connections and FTP logins are reused across files.
//
// Stall rules: once data has flowed in this Fetcher's life, a wait ends as
// stalled after 5 s without data; before that a wait without any data ends
// as stalled after 30 s (a server that accepts and never answers).
// HTTPS is verified against the system's trust store plus any extra CA
// certificates. A redirect to another host is followed only to https://.
class Fetcher : public QObject
{
    Q_OBJECT

public:
    static const int StallLimitMs = 5000;
    static const int FirstDataLimitMs = 30000;

    explicit Fetcher(QObject *parent = nullptr);
    ~Fetcher() override;

    Fetcher(const Fetcher &) = delete;
    Fetcher &operator=(const Fetcher &) = delete;

    // CA certificates trusted for https:// besides the system's.
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    // For tests that cannot wait for the real limits.
    void setStallLimits(int stallMs, int firstDataMs);

    // Fetches url into sink. A body longer than sizeLimit (when not negative)
    // ends the transfer as failed as soon as it shows. next, when valid, is
    // the address the caller will most likely fetch after this one: its
    // request may go out as soon as this file is complete.
    FetchResult fetch(const QUrl &url, QIODevice &sink, qint64 sizeLimit = -1, const QUrl &next = QUrl());

    // Ends a running wait as cancelled; every later fetch is cancelled at once.
    void cancel();
    bool isCancelled() const { return cancelled; }

    // Bytes received so far by the current (or last) transfer.
    qint64 received() const { return current.received; }
    // Stalls counted since the last reset.
    int stallCount() const { return stalls; }
    void resetStallCount() { stalls = 0; }

signals:
    void dataArrived(qint64 received);
    void stalled();
    void failed(QNetworkReply::NetworkError code);

private:
    void fetchWith(TransferClient &client, const QUrl &url, QIODevice &sink, qint64 sizeLimit, const QUrl &next);
    void drain(TransferClient &source, qint64 sizeLimit);
    bool writeBuffered();
    void end(FetchOutcome outcome, const QString &reason = QString());
    void nameSystemStore();
    QSslConfiguration tlsConfiguration() const;
    HttpClient &httpClient();

    FtpClient ftp;
    std::unique_ptr<HttpClient> http; // http:// and https://
    QEventLoop loop;
    QTimer stallTimer;
    QList<QSslCertificate> extraCaCertificates;
    bool systemStoreNamed = true; // the system store counts: loaded on demand, or named beside the extra certificates
    std::vector<char> buffer;
    qint64 buffered = 0; // bytes in buffer not yet written to target
    QIODevice *target = nullptr; // the current transfer's sink
    FetchResult current;
    bool ended = false;
    bool dataFlowed = false;
    bool cancelled = false;
    int stalls = 0;
    int stallLimitMs = StallLimitMs;
    int firstDataLimitMs = FirstDataLimitMs;
};
