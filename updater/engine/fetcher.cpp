// One transfer at a time into a sink, waited for in a nested event loop.

#include "fetcher.h"

#include <QDebug>
#include <QIODevice>
#include <QNetworkRequest>
#include <QSslError>

#include <memory>

namespace {

// Data is taken out of the reply in blocks of this size and written straight
// to the sink: one buffer, whatever the size of the file.
const qint64 BlockSize = 256 * 1024;
// What the network layer may hold for us before it stops reading the socket.
const qint64 ReplyBufferSize = 4 * 1024 * 1024;

const QString Https = QStringLiteral("https");

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    if (to.scheme() == Https)
        return true;
    // Plain HTTP only within the same host, and never down from HTTPS.
    return from.scheme() != Https && to.scheme() == from.scheme() && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

// Deleting a reply inside one of its own signal handlers crashes; this runs
// only after the nested loop has returned.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        delete reply;
    }
};

} // namespace

Fetcher::Fetcher(QObject *parent) : QObject(parent), buffer(BlockSize)
{
    stallTimer.setSingleShot(true);
    stallTimer.setTimerType(Qt::PreciseTimer);
    connect(&stallTimer, &QTimer::timeout, this, [this] {
        ++stalls;
        emit stalled();
        end(FetchOutcome::Stalled, QStringLiteral("no data within the stall limit"));
    });
}

Fetcher::~Fetcher() = default;

// Naming CA certificates turns off the system store's on-demand loading, and
// reading the whole system store costs a good part of a second. So the extra
// certificates are tried alone first (a publisher that installs its own CA
// serves with it); only when they do not verify a server are the system's
// certificates read and named beside them, once.
void Fetcher::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    extraCaCertificates = certificates;
    tls = QSslConfiguration::defaultConfiguration();
    systemStoreNamed = certificates.isEmpty();
    if (!certificates.isEmpty())
        tls.setCaCertificates(certificates);
}

void Fetcher::nameSystemStore()
{
    systemStoreNamed = true;
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCaCertificates);
    // A cached connection keeps the configuration it was made with.
    manager.clearConnectionCache();
}

void Fetcher::setStallLimits(int stallMs, int firstDataMs)
{
    stallLimitMs = stallMs;
    firstDataLimitMs = firstDataMs;
}

FetchResult Fetcher::fetch(const QUrl &url, QIODevice &sink, qint64 sizeLimit)
{
    current = FetchResult();
    if (cancelled) {
        current.outcome = FetchOutcome::Cancelled;
        return current;
    }
    // QUrl's debug form leaves the password out.
    qDebug() << "正在下载" << url;

    ended = false;
    stallTimer.start(dataFlowed ? stallLimitMs : firstDataLimitMs);
    if (url.scheme() == QLatin1String("ftp"))
        fetchOverFtp(url, sink, sizeLimit);
    else
        fetchOverHttp(url, sink, sizeLimit);
    stallTimer.stop();
    if (current.certificateRefused && !systemStoreNamed && current.received == 0 && !cancelled) {
        nameSystemStore();
        return fetch(url, sink, sizeLimit);
    }
    return current;
}

void Fetcher::fetchOverFtp(const QUrl &url, QIODevice &sink, qint64 sizeLimit)
{
    const QMetaObject::Connection arrived
        = connect(&ftp, &FtpClient::readyRead, this, [this, &sink, sizeLimit] { drain(ftp.body(), sink, sizeLimit); });
    const QMetaObject::Connection finished
        = connect(&ftp, &FtpClient::finished, this, [this, &sink, sizeLimit](QNetworkReply::NetworkError error, const QString &reason) {
              drain(ftp.body(), sink, sizeLimit);
              if (error == QNetworkReply::NoError) {
                  end(FetchOutcome::Done);
                  return;
              }
              current.error = error;
              emit failed(error);
              end(FetchOutcome::Failed, reason);
          });
    ftp.retrieve(url);
    if (!ended)
        loop.exec(QEventLoop::AllEvents);
    disconnect(arrived);
    disconnect(finished);
    // A transfer left half-way leaves the connection in no known state.
    if (current.outcome != FetchOutcome::Done)
        ftp.abort();
}

void Fetcher::fetchOverHttp(const QUrl &url, QIODevice &sink, qint64 sizeLimit)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setSslConfiguration(tls);

    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager.get(request));
    QNetworkReply *r = reply.get();
    r->setReadBufferSize(ReplyBufferSize);
    connect(r, &QNetworkReply::readyRead, this, [this, r, &sink, sizeLimit] { drainReply(r, sink, sizeLimit); });
    connect(r, &QNetworkReply::finished, this, [this, r, &sink, sizeLimit] { onFinished(r, sink, sizeLimit); });
    connect(r, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError code) {
        current.error = code;
        emit failed(code);
    });
    connect(r, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        current.certificateRefused = true;
        for (const QSslError &error : errors)
            current.reason += error.errorString() + QLatin1Char(' ');
    });
    connect(r, &QNetworkReply::redirected, this, [this, r, url](const QUrl &to) { onRedirected(r, url, to); });
    if (!ended)
        loop.exec(QEventLoop::AllEvents);
}

void Fetcher::cancel()
{
    cancelled = true;
    end(FetchOutcome::Cancelled, QStringLiteral("cancelled"));
}

void Fetcher::drainReply(QNetworkReply *reply, QIODevice &sink, qint64 sizeLimit)
{
    // An HTTP error page or a redirect's body is not the file.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        reply->skip(reply->bytesAvailable());
        return;
    }
    drain(*reply, sink, sizeLimit);
}

void Fetcher::drain(QIODevice &source, QIODevice &sink, qint64 sizeLimit)
{
    if (ended)
        return;
    qint64 got = 0;
    bool any = false;
    while ((got = source.read(buffer.data(), BlockSize)) > 0) {
        any = true;
        if (sink.write(buffer.data(), got) != got) {
            end(FetchOutcome::Failed, QStringLiteral("cannot write: ") + sink.errorString());
            return;
        }
        current.received += got;
        if (sizeLimit >= 0 && current.received > sizeLimit) {
            end(FetchOutcome::Failed, QStringLiteral("longer than listed"));
            return;
        }
    }
    if (!any)
        return;
    dataFlowed = true;
    stallTimer.start(stallLimitMs);
    emit dataArrived(current.received);
}

void Fetcher::onFinished(QNetworkReply *reply, QIODevice &sink, qint64 sizeLimit)
{
    drainReply(reply, sink, sizeLimit);
    if (ended)
        return;
    if (reply->error() == QNetworkReply::NoError) {
        end(FetchOutcome::Done);
        return;
    }
    current.error = reply->error();
    if (current.error == QNetworkReply::SslHandshakeFailedError)
        current.certificateRefused = true;
    // Only the code: the reply's error text holds the address with its password.
    end(FetchOutcome::Failed, current.reason.isEmpty() ? QStringLiteral("network error %1").arg(int(current.error)) : current.reason);
}

void Fetcher::onRedirected(QNetworkReply *reply, const QUrl &from, const QUrl &to)
{
    if (isAllowedRedirect(from, to)) {
        emit reply->redirectAllowed();
        return;
    }
    qDebug() << "拒绝重定向" << to;
    end(FetchOutcome::Failed, QStringLiteral("redirect to another host over plain HTTP refused"));
}

void Fetcher::end(FetchOutcome outcome, const QString &reason)
{
    if (ended)
        return;
    ended = true;
    current.outcome = outcome;
    if (!reason.isEmpty() && current.reason.isEmpty())
        current.reason = reason;
    stallTimer.stop();
    loop.quit();
}
