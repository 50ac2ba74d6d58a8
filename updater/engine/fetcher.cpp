// One transfer at a time into a sink, waited for in a nested event loop.

#include "fetcher.h"

#include <QDebug>
#include <QIODevice>

namespace {

// Data is gathered from the client into one buffer of this size and written
// to the sink when it is full (and when the transfer ends): clients hand data
// over in pieces as small as one TLS record, and a write (and a wake-up of
// the hashing thread) per piece would cost more than the transfer itself.
const qint64 BlockSize = 256 * 1024;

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
    systemStoreNamed = certificates.isEmpty();
    if (http)
        http->setTlsConfiguration(tlsConfiguration());
}

void Fetcher::nameSystemStore()
{
    systemStoreNamed = true;
    if (http)
        http->setTlsConfiguration(tlsConfiguration());
}

QSslConfiguration Fetcher::tlsConfiguration() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!extraCaCertificates.isEmpty())
        tls.setCaCertificates(systemStoreNamed ? QSslConfiguration::systemCaCertificates() + extraCaCertificates : extraCaCertificates);
    return tls;
}

// Made on first use: it loads OpenSSL, which a run over FTP never needs.
HttpClient &Fetcher::httpClient()
{
    if (!http) {
        http = std::make_unique<HttpClient>();
        http->setTlsConfiguration(tlsConfiguration());
    }
    return *http;
}

void Fetcher::setStallLimits(int stallMs, int firstDataMs)
{
    stallLimitMs = stallMs;
    firstDataLimitMs = firstDataMs;
}

FetchResult Fetcher::fetch(const QUrl &url, QIODevice &sink, qint64 sizeLimit, const QUrl &next)
{
    current = FetchResult();
    if (cancelled) {
        current.outcome = FetchOutcome::Cancelled;
        return current;
    }
    // QUrl's debug form leaves the password out.
    qDebug() << "正在下载" << url;

    const QString scheme = url.scheme();
    if (scheme != QLatin1String("ftp") && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        current.error = QNetworkReply::ProtocolUnknownError;
        current.reason = QStringLiteral("not an ftp://, http:// or https:// address");
        return current;
    }
    ended = false;
    stallTimer.start(dataFlowed ? stallLimitMs : firstDataLimitMs);
    if (scheme == QLatin1String("ftp"))
        fetchWith(ftp, url, sink, sizeLimit, next);
    else
        fetchWith(httpClient(), url, sink, sizeLimit, next);
    stallTimer.stop();
    if (current.certificateRefused && !systemStoreNamed && current.received == 0 && !cancelled) {
        nameSystemStore();
        return fetch(url, sink, sizeLimit, next);
    }
    return current;
}

void Fetcher::fetchWith(TransferClient &client, const QUrl &url, QIODevice &sink, qint64 sizeLimit, const QUrl &next)
{
    target = &sink;
    const QMetaObject::Connection arrived
        = connect(&client, &TransferClient::readyRead, this, [this, &client, sizeLimit] { drain(client, sizeLimit); });
    const QMetaObject::Connection finished = connect(
        &client, &TransferClient::finished, this, [this, &client, sizeLimit](QNetworkReply::NetworkError error, const QString &reason) {
            drain(client, sizeLimit);
            if (error == QNetworkReply::NoError) {
                end(FetchOutcome::Done);
                return;
            }
            current.error = error;
            current.certificateRefused = error == QNetworkReply::SslHandshakeFailedError;
            emit failed(error);
            end(FetchOutcome::Failed, reason);
        });
    client.retrieve(url);
    if (!ended)
        loop.exec(QEventLoop::AllEvents);
    disconnect(arrived);
    disconnect(finished);
    target = nullptr;
    // A transfer left half-way leaves the connection in no known state.
    if (current.outcome != FetchOutcome::Done)
        client.abort();
    else if (next.isValid())
        client.sendAhead(next);
}

void Fetcher::cancel()
{
    cancelled = true;
    end(FetchOutcome::Cancelled, QStringLiteral("cancelled"));
}

void Fetcher::drain(TransferClient &source, qint64 sizeLimit)
{
    if (ended)
        return;
    qint64 got = 0;
    bool any = false;
    while ((got = source.read(buffer.data() + buffered, BlockSize - buffered)) > 0) {
        any = true;
        buffered += got;
        current.received += got;
        if (sizeLimit >= 0 && current.received > sizeLimit) {
            end(FetchOutcome::Failed, QStringLiteral("longer than listed"));
            return;
        }
        if (buffered == BlockSize && !writeBuffered()) {
            end(FetchOutcome::Failed);
            return;
        }
    }
    if (!any)
        return;
    dataFlowed = true;
    stallTimer.start(stallLimitMs);
    emit dataArrived(current.received);
}

// False, with the reason noted, when the sink takes less than it is given.
bool Fetcher::writeBuffered()
{
    const qint64 size = buffered;
    buffered = 0;
    if (size == 0 || target->write(buffer.data(), size) == size)
        return true;
    if (current.reason.isEmpty())
        current.reason = QStringLiteral("cannot write: ") + target->errorString();
    return false;
}

// Whatever the outcome, everything received reaches the sink.
void Fetcher::end(FetchOutcome outcome, const QString &reason)
{
    if (ended)
        return;
    if (!writeBuffered())
        outcome = FetchOutcome::Failed;
    ended = true;
    current.outcome = outcome;
    if (!reason.isEmpty() && current.reason.isEmpty())
        current.reason = reason;
    stallTimer.stop();
    loop.quit();
}
