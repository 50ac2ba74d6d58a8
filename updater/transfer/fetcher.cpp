// One transfer at a time through libcurl into a sink, waited for in a nested
// event loop.

#include "fetcher.h"

#include "curlerror.h"
#include "systemroots.h"

#include <QDebug>
#include <QIODevice>
#include <QMetaMethod>

namespace {

// Data is gathered from libcurl into one buffer of this size and written to
// the sink when it is full (and when the transfer ends): a write (and a
// wake-up of the hashing thread) per piece libcurl hands over would cost
// more than the transfer itself.
const qint64 BlockSize = 256 * 1024;
// What libcurl reads from a socket at most at once.
const long ReceiveBufferSize = 128 * 1024;

bool isSupported(const QString &scheme)
{
    for (const char *supported : {"ftp", "ftps", "ftpes", "http", "https"}) {
        if (scheme == QLatin1String(supported))
            return true;
    }
    return false;
}

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

int defaultPort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

bool isConnectionLoss(CURLcode result)
{
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_PARTIAL_FILE:
    case CURLE_COULDNT_CONNECT:
        return true;
    default:
        return false;
    }
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    if (to.scheme() == QLatin1String("https"))
        return true;
    // Plain HTTP only within the same host, and never down from HTTPS.
    return from.scheme() == QLatin1String("http") && to.scheme() == QLatin1String("http")
        && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

// ftpes:// is FTP with TLS asked for on the control connection (AUTH TLS).
QByteArray curlAddress(const QUrl &url)
{
    if (url.scheme() != QLatin1String("ftpes"))
        return url.toEncoded();
    QUrl plain = url;
    plain.setScheme(QStringLiteral("ftp"));
    return plain.toEncoded();
}

QByteArray headerValue(const QByteArray &line)
{
    return line.mid(line.indexOf(':') + 1).trimmed();
}

// "bytes 100-199/200": 100; -1 when unreadable.
qint64 contentRangeStart(const QByteArray &value)
{
    if (!value.startsWith("bytes "))
        return -1;
    bool isNumber = false;
    const qint64 start = value.mid(6, value.indexOf('-') - 6).trimmed().toLongLong(&isNumber);
    return isNumber ? start : -1;
}

} // namespace

Fetcher::Fetcher(QObject *parent) : QObject(parent), easy(curl_easy_init()), systemRoots(systemRootCertificates()), buffer(BlockSize)
{
    trust(systemRoots);
    stallTimer.setSingleShot(true);
    stallTimer.setTimerType(Qt::PreciseTimer);
    connect(&stallTimer, &QTimer::timeout, this, [this] {
        ++stalls;
        emit stalled();
        end(FetchOutcome::Stalled, QStringLiteral("no data within the stall limit"));
    });
    pauseTimer.setSingleShot(true);
    connect(&pauseTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&multi, &CurlMulti::finished, this, [this](CURL *handle, CURLcode result) {
        if (handle == easy.get())
            onFinished(result);
    });

    CURL *handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Fetcher::onData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Fetcher::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp,ftps,http,https");
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Mozilla/5.0");
    // Redirects are followed here, by this class's own rules.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
#ifdef Q_OS_WIN
    // Schannel checks revocation; a revocation server out of reach (common
    // inside company networks) does not fail a transfer, a revoked
    // certificate does.
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    // RETR with the whole path: no CWD per folder, for many small files.
    curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // Whatever the proxy offers of Basic, Digest, NTLM and Negotiate.
    curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    // The proxy is always chosen here (ProxySetting); libcurl's own reading
    // of no_proxy must not undo an explicit one.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    // A proxy's answer to CONNECT is not the server's response.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
#ifdef Q_OS_WIN
    // Without an account in the proxy's address, NTLM and Negotiate use the
    // logged-on user's.
    curl_easy_setopt(handle, CURLOPT_PROXYUSERPWD, ":");
#endif
}

void Fetcher::setExtraCaCertificates(const QByteArray &pem)
{
    trust(systemRoots + pem);
}

// With OpenSSL the bundle counts beside the system's store, which libcurl
// still reads from its folder; Schannel (Windows) checks against the bundle
// alone, the system's roots included. The handle keeps its own copy for
// every transfer.
void Fetcher::trust(const QByteArray &pem)
{
    if (pem.isEmpty()) {
        curl_easy_setopt(easy.get(), CURLOPT_CAINFO_BLOB, nullptr);
        return;
    }
    curl_blob blob {const_cast<char *>(pem.constData()), size_t(pem.size()), CURL_BLOB_COPY};
    curl_easy_setopt(easy.get(), CURLOPT_CAINFO_BLOB, &blob);
}

// The easy handle is a member after the multi handle: it goes first.
Fetcher::~Fetcher() = default;

void Fetcher::setStallLimits(int stallMs, int firstDataMs)
{
    stallLimitMs = stallMs;
    firstDataLimitMs = firstDataMs;
}

FetchResult Fetcher::fetch(const QUrl &url, QIODevice &sink, qint64 sizeLimit, qint64 resumeFrom, const QByteArray &validator)
{
    givenValidator = validator;
    current = FetchResult();
    current.received = resumeFrom;
    if (cancelled) {
        current.outcome = FetchOutcome::Cancelled;
        return current;
    }
    // QUrl's debug form leaves the password out.
    qDebug() << "正在下载" << url;

    target = &sink;
    limit = sizeLimit;
    resumeAt = resumeFrom;
    sinceData.start();
    for (int retry = 0;; ++retry) {
        transfer(url);
        if (!lostConnection)
            break;
        // The first retry goes at once: a kept connection may have been
        // closed by the server meanwhile. Later ones only once data has
        // flowed (a short outage in the middle of a run), after growing
        // pauses, as long as the stall rules allow.
        const int pauseMs = retry == 0 ? 0 : 1000 << (retry - 1);
        const int budgetMs = dataFlowed ? stallLimitMs : firstDataLimitMs;
        if (retry > 0 && (!dataFlowed || sinceData.elapsed() + pauseMs > budgetMs)) {
            failLostConnection();
            break;
        }
        qDebug() << "连接中断，重试" << retry + 1 << pauseMs << "ms";
        if (!wait(pauseMs))
            break;
        // Whatever the sink holds now is kept: the rest is asked for.
        resumeAt = current.received;
    }
    target = nullptr;
    if (current.error != QNetworkReply::NoError)
        emit failed(current.error);
    return current;
}

// One try at url, following redirects; lostConnection says whether it
// ended by losing its connection (the result then waits for the caller).
void Fetcher::transfer(const QUrl &url)
{
    address = url;
    bool fresh = lostConnection;
    lostConnection = false;
    for (int redirects = 0;; ++redirects) {
        if (!prepare(address, fresh))
            return;
        fresh = false;
        ended = false;
        stallTimer.start(dataFlowed ? stallLimitMs : firstDataLimitMs);
        multi.add(easy.get());
        if (!ended)
            loop.exec(QEventLoop::AllEvents);
        // A transfer left half-way loses its connection here.
        multi.remove(easy.get());
        if (lostConnection || !redirectTarget.isValid())
            return;
        if (redirects >= MaxRedirects) {
            end(FetchOutcome::Failed, QStringLiteral("too many redirects"));
            current.error = QNetworkReply::TooManyRedirectsError;
            return;
        }
        if (!isAllowedRedirect(address, redirectTarget)) {
            qDebug() << "拒绝重定向" << redirectTarget;
            end(FetchOutcome::Failed, QStringLiteral("redirect to another host over plain HTTP refused"));
            current.error = QNetworkReply::InsecureRedirectError;
            return;
        }
        // The credentials go on only to the same host and port.
        if (redirectTarget.userInfo().isEmpty() && redirectTarget.host().compare(address.host(), Qt::CaseInsensitive) == 0
            && redirectTarget.port(defaultPort(redirectTarget)) == address.port(defaultPort(address)))
            redirectTarget.setUserInfo(address.userInfo(QUrl::FullyEncoded), QUrl::StrictMode);
        address = redirectTarget;
    }
}

// Waits ms in the event loop; false when cancelled meanwhile.
bool Fetcher::wait(int ms)
{
    if (ms > 0 && !cancelled) {
        ended = false;
        pauseTimer.start(ms);
        loop.exec(QEventLoop::AllEvents);
        pauseTimer.stop();
    }
    return !cancelled;
}

// Sets the easy handle up for one request of address, on a new connection
// with fresh; false (with the transfer ended as failed) for an address it
// cannot fetch.
bool Fetcher::prepare(const QUrl &url, bool fresh)
{
    if (!isSupported(url.scheme())) {
        current.error = QNetworkReply::ProtocolUnknownError;
        end(FetchOutcome::Failed, QStringLiteral("not an ftp://, ftps://, ftpes://, http:// or https:// address"));
        return false;
    }
    redirectTarget.clear();
    status = 0;
    proxyChallenged = false;
    rangeStart = -1;
    validator.clear();
    errorText[0] = '\0';
    CURL *handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, long(fresh));
    curl_easy_setopt(handle, CURLOPT_URL, curlAddress(url).constData());
    const bool tls = url.scheme() == QLatin1String("ftps") || url.scheme() == QLatin1String("ftpes");
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    proxyAddress = proxy.proxyFor(url).toUtf8();
    curl_easy_setopt(handle, CURLOPT_PROXY, proxyAddress.constData());

    curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(resumeAt));
    // An FTP file's modification time (MDTM) costs a command per file: it
    // is asked for only when someone keeps or compares validators.
    const bool validated = !givenValidator.isEmpty() || isSignalConnected(QMetaMethod::fromSignal(&Fetcher::validatorSeen));
    curl_easy_setopt(handle, CURLOPT_FILETIME, long(!isHttp(url) && validated));
    requestHeaders.reset();
    const QByteArray known = knownValidator(url);
    if (resumeAt > 0 && !known.isEmpty())
        appendTo(requestHeaders, ("If-Range: " + known).constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, requestHeaders.get());
    return true;
}

size_t Fetcher::onHeader(char *data, size_t, size_t size, void *self)
{
    return static_cast<Fetcher *>(self)->takeHeader(QByteArray::fromRawData(data, int(size))) ? size : 0;
}

QByteArray Fetcher::knownValidator(const QUrl &url) const
{
    return givenValidator.isEmpty() ? validators.value(url) : givenValidator;
}

// Notes what the transfer needs of an HTTP response head or of FTP replies;
// false to stop the transfer.
bool Fetcher::takeHeader(const QByteArray &line)
{
    if (!isHttp(address))
        return takeFtpReply(line);
    if (line.startsWith("HTTP/")) {
        // A new response: an interim one, or the real one.
        status = line.split(' ').value(1).toLong();
        proxyChallenged = proxyChallenged || status == 407;
        rangeStart = -1;
        validator.clear();
        return true;
    }
    const QByteArray lower = line.left(line.indexOf(':')).trimmed().toLower();
    if (lower == "content-range")
        rangeStart = contentRangeStart(headerValue(line));
    else if (lower == "etag")
        validator = headerValue(line);
    else if (lower == "last-modified" && validator.isEmpty())
        validator = headerValue(line);
    else if (lower == "location" && status >= 300 && status < 400)
        redirectTarget = address.resolved(QUrl::fromEncoded(headerValue(line)));
    if (!line.trimmed().isEmpty() || status < 200 || status >= 300)
        return true;

    // The end of a successful head: is it the rest that was asked for?
    const QByteArray known = knownValidator(address);
    if (resumeAt > 0 && (status != 206 || rangeStart != resumeAt || (!known.isEmpty() && validator != known)))
        return refuseResume();
    noteValidator();
    return true;
}

// The file's size and modification time (the "213" replies to SIZE and
// MDTM) are its validator; the transfer's start ("150", "125") is where
// a part that the file no longer continues is refused.
bool Fetcher::takeFtpReply(const QByteArray &line)
{
    if (line.startsWith("213 ")) {
        validator += (validator.isEmpty() ? "" : " ") + line.mid(4).trimmed();
        return true;
    }
    if (!line.startsWith("150") && !line.startsWith("125"))
        return true;
    const QByteArray known = knownValidator(address);
    if (resumeAt > 0 && !known.isEmpty() && validator != known)
        return refuseResume();
    noteValidator();
    return true;
}

bool Fetcher::refuseResume()
{
    current.resumeRefused = true;
    end(FetchOutcome::Failed, QStringLiteral("the server does not continue where the staged part ends"));
    return false;
}

void Fetcher::noteValidator()
{
    if (validator.isEmpty())
        return;
    validators.insert(address, validator);
    emit validatorSeen(validator);
}

size_t Fetcher::onData(char *data, size_t, size_t size, void *self)
{
    return static_cast<Fetcher *>(self)->take(data, qint64(size)) ? size : 0;
}

// False to stop the transfer.
bool Fetcher::take(const char *data, qint64 size)
{
    if (ended)
        return false;
    if (redirectTarget.isValid())
        return true; // a redirect's own body
    current.received += size;
    while (size > 0) {
        const qint64 piece = qMin(size, BlockSize - buffered);
        memcpy(buffer.data() + buffered, data, size_t(piece));
        buffered += piece;
        data += piece;
        size -= piece;
        if (buffered == BlockSize && !writeBuffered()) {
            end(FetchOutcome::Failed);
            return false;
        }
    }
    if (limit >= 0 && current.received > limit) {
        end(FetchOutcome::Failed, QStringLiteral("longer than listed"));
        return false;
    }
    dataFlowed = true;
    sinceData.start();
    stallTimer.start(stallLimitMs);
    emit dataArrived(current.received);
    return true;
}

void Fetcher::onFinished(CURLcode result)
{
    if (ended)
        return;
    if (redirectTarget.isValid() && result == CURLE_OK) {
        ended = true;
        stallTimer.stop();
        loop.quit();
        return;
    }
    redirectTarget.clear();
    if (result == CURLE_OK) {
        end(FetchOutcome::Done);
        return;
    }
    current.error = networkErrorOf(result, status);
    current.certificateRefused = result == CURLE_PEER_FAILED_VERIFICATION;
    current.proxyRefused = isProxyRefusal(result);
    // Asked for the rest of a file the server has no more of (416), or
    // less of than the staged part (FTP).
    current.resumeRefused = resumeAt > 0
        && ((result == CURLE_HTTP_RETURNED_ERROR && status == 416) || result == CURLE_BAD_DOWNLOAD_RESUME || result == CURLE_RANGE_ERROR
            || result == CURLE_FTP_COULDNT_USE_REST);
    QString reason = QString::fromUtf8(curl_easy_strerror(result));
    if (errorText[0] != '\0')
        reason += QStringLiteral(": ") + QString::fromUtf8(errorText);
    // libcurl's texts name hosts and ports, never accounts; this makes sure.
    for (const QString &secret : {address.password(), QUrl(QString::fromUtf8(proxyAddress)).password()}) {
        if (!secret.isEmpty())
            reason.replace(secret, QStringLiteral("***"));
    }
    if (isConnectionLoss(result) && !current.proxyRefused) {
        // Tried again by fetch(), which keeps what arrived.
        lost = {current.error, reason};
        current.error = QNetworkReply::NoError;
        current.resumeRefused = false;
        lostConnection = true;
        if (!writeBuffered()) {
            lostConnection = false;
            end(FetchOutcome::Failed);
            return;
        }
        ended = true;
        stallTimer.stop();
        loop.quit();
        return;
    }
    end(FetchOutcome::Failed, reason);
}

// The connection could not be had again: the last loss is the failure.
// Once data has flowed, the time without data went past the stall limit:
// that counts as a stall, as with a server that keeps a silent connection.
void Fetcher::failLostConnection()
{
    ended = false;
    if (dataFlowed) {
        ++stalls;
        emit stalled();
        end(FetchOutcome::Stalled, lost.reason);
        return;
    }
    current.error = lost.error;
    end(FetchOutcome::Failed, lost.reason);
}

// The proxy refused: it could not be reached or resolved, its handshake
// failed, or it did not take the account. Proxies answer a wrong account
// with 407, some (tinyproxy) with 401 once they have asked for one.
bool Fetcher::isProxyRefusal(CURLcode result) const
{
    if (proxyAddress.isEmpty())
        return false;
    long connectStatus = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    return result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_PROXY || result == CURLE_COULDNT_CONNECT || connectStatus == 401
        || connectStatus == 403 || connectStatus == 407 || status == 407 || (proxyChallenged && status == 401);
}

void Fetcher::cancel()
{
    cancelled = true;
    end(FetchOutcome::Cancelled, QStringLiteral("cancelled"));
}

// False, with the reason noted, when the sink takes less than it is given.
bool Fetcher::writeBuffered()
{
    const qint64 size = buffered;
    buffered = 0;
    if (size == 0 || !target || target->write(buffer.data(), size) == size)
        return true;
    current.sinkRefused = true;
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
