// HTTP/1.1 GET on a persistent connection, read straight from the socket.

#include "httpclient.h"

#include <QDebug>
#include <QSslError>

namespace {

// Counted over the status line and all headers together, so a server that never ends its head
// cannot fill the memory.
const int MaxHeadBytes = 64 * 1024;

quint16 defaultPort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

bool isSameServer(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    if (to.scheme() == QLatin1String("https"))
        return true;
    // Plain HTTP only within the same host, and never down from HTTPS.
    return from.scheme() == QLatin1String("http") && to.scheme() == QLatin1String("http")
        && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

// The error QNetworkReply gives for an HTTP status that is not a success.
QNetworkReply::NetworkError statusError(int status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        // Codes without a case go by their class: 502 gives UnknownServerError, 418
        // UnknownContentError. So does a 304, or a redirect that names no location.
        return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

QByteArray headerValue(const QList<QByteArray> &headers, const QByteArray &name)
{
    // name must be given in lower case, as only the header's side is lowered. The first match
    // wins, and an absent header looks the same as an empty one.
    for (const QByteArray &header : headers) {
        const int colon = header.indexOf(':');
        if (colon > 0 && header.left(colon).trimmed().toLower() == name)
            return header.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

QByteArray hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 address needs brackets to set it apart from the port: ::1 on port 8080 becomes
    // [::1]:8080.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != defaultPort(url))
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace

HttpClient::HttpClient(QObject *parent) : TransferClient(parent)
{
    socket.setReadBufferSize(ReadBufferSize);
    // On https this signal comes before the TLS handshake. The request, which may carry
    // credentials, then waits for encrypted().
    connect(&socket, &QSslSocket::connected, this, [this] {
        if (origin.scheme() != QLatin1String("https"))
            sendRequest();
    });
    connect(&socket, &QSslSocket::encrypted, this, &HttpClient::sendRequest);
    connect(&socket, &QSslSocket::readyRead, this, &HttpClient::onReadyRead);
    // The problems are only collected, not ignored, so the handshake still fails and
    // onSocketError() can say why.
    connect(&socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this, [this](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            certificateProblems += error.errorString() + QLatin1Char(' ');
    });
    connect(&socket, &QSslSocket::errorOccurred, this, &HttpClient::onSocketError);
    connect(&socket, &QSslSocket::disconnected, this, [this] {
        // A body without a length ends with the connection.
        if (step != Step::Body || remaining >= 0)
            return;
        // The reader gets the last bytes while step is still Body, because read() hands out
        // nothing once it is Complete.
        emit readyRead();
        step = Step::Complete;
        finishIfComplete();
    });
}

void HttpClient::setTlsConfiguration(const QSslConfiguration &configuration)
{
    tls = configuration;
    // An open connection was set up under the old configuration; dropping it makes the next https
    // request shake hands under the new one.
    abort();
}

void HttpClient::retrieve(const QUrl &url)
{
    // Reset here and not in begin(), which runs again for each redirect and would make the limit
    // meaningless.
    redirects = 0;
    const bool wasSentAhead = step == Step::Ahead && url == sentAhead && socket.state() == QAbstractSocket::ConnectedState;
    sentAhead.clear();
    if (wasSentAhead) {
        // Its response may be here already; the socket does not announce it again.
        step = Step::Head;
        if (socket.bytesAvailable() > 0)
            onReadyRead();
        return;
    }
    // A response to another request must never be taken for this file.
    if (step != Step::Idle)
        abort();
    begin(url);
}

void HttpClient::expectResponse(const QUrl &url)
{
    // writeRequest() and redirect() work from address, so this must run before a request is
    // written. The rest clears what the previous response left behind.
    address = url;
    head.clear();
    certificateProblems.clear();
    chunked = false;
    remaining = 0;
    framingError = false;
    responseStarted = false;
}

void HttpClient::begin(const QUrl &url)
{
    expectResponse(url);
    // keepAlive holds the last response's word on whether the connection may carry another
    // request. reused later entitles this request to one retry.
    reused = socket.state() == QAbstractSocket::ConnectedState && keepAlive && isSameServer(url, origin);
    if (reused) {
        sendRequest();
        return;
    }
    step = Step::Connecting;
    socket.abort();
    // Scheme, host and port are enough for isSameServer(), and the login is not kept with them.
    origin = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (url.scheme() == QLatin1String("https")) {
        socket.setSslConfiguration(tls);
        socket.connectToHostEncrypted(url.host(), url.port(defaultPort(url)));
    } else {
        socket.connectToHost(url.host(), url.port(defaultPort(url)));
    }
}

void HttpClient::sendRequest()
{
    step = Step::Head;
    writeRequest();
}

void HttpClient::sendAhead(const QUrl &url)
{
    // Sending ahead is optional, so it quietly does nothing unless the last response is complete
    // and the same connection can carry on.
    if (step != Step::Idle || !keepAlive || !isSameServer(url, origin) || socket.state() != QAbstractSocket::ConnectedState)
        return;
    expectResponse(url);
    // Once retrieve() has taken the request over, a connection closed before any answer gets the
    // same single retry as any reused one.
    reused = true;
    sentAhead = url;
    step = Step::Ahead;
    writeRequest();
}

void HttpClient::writeRequest()
{
    QByteArray target = address.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (address.hasQuery())
        target += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    // identity asks for the body uncompressed, since nothing here could unpack it.
    QByteArray request
        = "GET " + target + " HTTP/1.1\r\nHost: " + hostHeader(address) + "\r\nUser-Agent: Mozilla/5.0\r\nAccept-Encoding: identity\r\n";
    if (!address.userName().isEmpty()) {
        // Basic authentication encodes the plain text, so a user written as a%40b goes out as a@b.
        const QByteArray credentials = address.userName(QUrl::FullyDecoded).toUtf8() + ':' + address.password(QUrl::FullyDecoded).toUtf8();
        request += "Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    socket.write(request + "\r\n");
    // Sent now rather than on the next pass of the event loop: a pass per
    // file is a good part of what a small file costs.
    socket.flush();
}

void HttpClient::onReadyRead()
{
    if (step == Step::Ahead)
        return; // read once its address is retrieved
    // From now on a closed connection is an error and not a reason to send the request again.
    responseStarted = true;
    if (step == Step::Head && !readHead())
        return;
    // readHead() is also true after a redirect, which leaves step at Connecting: the response to
    // the new address has not begun.
    if (step == Step::Idle || step == Step::Connecting || step == Step::Head)
        return;
    // Emitted even if only the head was awaited, because body bytes that came along with it are
    // not announced again. Receivers call read(), which moves step and remaining on, so the check
    // for completeness has to come after.
    emit readyRead();
    finishIfComplete();
}

// True once a whole response head has been read and acted on.
bool HttpClient::readHead()
{
    // A head may arrive in pieces: its lines gather in head over several calls until an empty line
    // ends it.
    while (socket.canReadLine()) {
        const QByteArray line = socket.readLine();
        if (line != "\r\n" && line != "\n") {
            head += line;
            if (head.size() > MaxHeadBytes) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("response head too long"));
                return false;
            }
            continue;
        }
        QList<QByteArray> lines = head.split('\n');
        head.clear();
        // "HTTP/1.1 200 OK" gives "200" as value(1). value() yields an empty array for a missing
        // part, so a short line fails the number test and not the list access.
        const QList<QByteArray> statusLine = lines.takeFirst().trimmed().split(' ');
        bool isNumber = false;
        const int status = statusLine.value(1).toInt(&isNumber);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !isNumber) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("not an HTTP response"));
            return false;
        }
        if (status >= 100 && status < 200)
            continue; // an interim response; the real one follows
        onHead(status, statusLine.value(0), lines);
        return true;
    }
    return false;
}

void HttpClient::onHead(int status, const QByteArray &version, const QList<QByteArray> &headers)
{
    const QByteArray connection = headerValue(headers, "connection").toLower();
    // HTTP/1.1 connections persist unless the server says close; with older versions it is the
    // other way round.
    keepAlive = version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    if (status >= 300 && status < 400 && status != 304) {
        const QByteArray location = headerValue(headers, "location");
        if (!location.isEmpty()) {
            redirect(location);
            return;
        }
    }
    if (status < 200 || status > 299) {
        fail(statusError(status), QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    chunked = headerValue(headers, "transfer-encoding").toLower().contains("chunked");
    const QByteArray length = headerValue(headers, "content-length");
    // A 204 has no body. Without this branch, a missing length would mean waiting for the
    // connection to end.
    if (status == 204) {
        step = Step::Complete;
    } else if (chunked) {
        // Tested before the length because chunked framing overrides a Content-Length sent with
        // it.
        step = Step::ChunkSize;
    } else if (!length.isEmpty()) {
        bool isNumber = false;
        remaining = length.toLongLong(&isNumber);
        if (!isNumber || remaining < 0) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("unreadable Content-Length"));
            return;
        }
        // With a length of 0 the body is complete at once, and finishIfComplete() ends it without
        // any read.
        step = Step::Body;
    } else {
        // -1 marks a body that runs until the connection closes, which is why that connection
        // cannot serve another request.
        remaining = -1;
        keepAlive = false;
        step = Step::Body;
    }
}

qint64 HttpClient::read(char *data, qint64 maxSize)
{
    qint64 total = 0;
    // Only body bytes are handed out. For "5\r\nhello\r\n0\r\n\r\n" remaining becomes 5, hello is
    // copied, ChunkEnd takes the empty line, size 0 leads to Trailer and the last empty line to
    // Complete. A result of 0 may mean nothing yet, the end or bad framing; finishIfComplete()
    // tells them apart.
    while (total < maxSize && !framingError) {
        if (step == Step::Body) {
            if (remaining == 0) {
                if (!chunked)
                    break;
                step = Step::ChunkEnd;
                continue;
            }
            // Never more than remaining: what follows a chunk is framing, not file data.
            const qint64 want = remaining < 0 ? maxSize - total : qMin(maxSize - total, remaining);
            const qint64 got = socket.read(data + total, want);
            if (got <= 0)
                break;
            total += got;
            if (remaining > 0)
                remaining -= got;
        } else if (!readChunkFraming()) {
            break;
        }
    }
    return total;
}

// One line of chunked framing: a chunk's size, the end of a chunk's data, or
// a trailer. False when there is none to read yet, or the body is complete.
bool HttpClient::readChunkFraming()
{
    if ((step != Step::ChunkSize && step != Step::ChunkEnd && step != Step::Trailer) || !socket.canReadLine())
        return false;
    const QByteArray line = socket.readLine().trimmed();
    switch (step) {
    case Step::ChunkEnd:
        // Anything left on this line means that the chunk held more data than its size said.
        framingError = !line.isEmpty();
        step = Step::ChunkSize;
        break;
    case Step::ChunkSize: {
        bool isNumber = false;
        // The size is hexadecimal and may carry extensions after a semicolon: "1a;x=y" gives 26.
        remaining = line.split(';').value(0).trimmed().toLongLong(&isNumber, 16);
        framingError = !isNumber || remaining < 0;
        step = remaining == 0 ? Step::Trailer : Step::Body;
        break;
    }
    default: // Step::Trailer
        if (line.isEmpty())
            step = Step::Complete;
        break;
    }
    return !framingError && step != Step::Complete;
}

void HttpClient::finishIfComplete()
{
    if (framingError) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed chunked body"));
        return;
    }
    // remaining at 0 ends a body of known length, but in a chunked one it only ends a chunk; there
    // Complete alone counts.
    if (step != Step::Complete && !(step == Step::Body && !chunked && remaining == 0))
        return;
    // Idle before the signal, so that a receiver can call retrieve() or sendAhead() right away on
    // a connection that is free.
    step = Step::Idle;
    if (!keepAlive)
        socket.abort();
    emit finished(QNetworkReply::NoError, QString());
}

void HttpClient::redirect(const QByteArray &location)
{
    QUrl target = address.resolved(QUrl::fromEncoded(location));
    if (++redirects > MaxRedirects) {
        fail(QNetworkReply::TooManyRedirectsError, QStringLiteral("too many redirects"));
        return;
    }
    if (!isAllowedRedirect(address, target)) {
        qDebug() << "拒绝重定向" << target;
        fail(QNetworkReply::InsecureRedirectError, QStringLiteral("redirect to another host over plain HTTP refused"));
        return;
    }
    // The credentials go on only to the same host and port.
    if (target.userInfo().isEmpty() && target.host().compare(address.host(), Qt::CaseInsensitive) == 0
        && target.port(defaultPort(target)) == address.port(defaultPort(address)))
        target.setUserInfo(address.userInfo(QUrl::FullyEncoded), QUrl::StrictMode);
    // The redirect's own body is not read: a new connection is simpler.
    keepAlive = false;
    // address becomes the target, so a further relative redirect resolves against it, while
    // redirects keeps counting.
    begin(target);
}

void HttpClient::onSocketError(QAbstractSocket::SocketError error)
{
    // A request sent ahead is simply forgotten: its address, once retrieved,
    // starts afresh and meets any error itself.
    if (step == Step::Ahead) {
        step = Step::Idle;
        return;
    }
    if (step == Step::Idle || (step == Step::Body && remaining < 0 && error == QAbstractSocket::RemoteHostClosedError))
        return; // an idle connection closed, or the end of a body without a length
    // A connection kept from an earlier file may have been closed by the
    // server just as this request went out: send it again, once, afresh.
    if (reused && !responseStarted && error == QAbstractSocket::RemoteHostClosedError) {
        // Forces begin() to connect anew, which also sets reused to false; a second loss therefore
        // fails.
        keepAlive = false;
        begin(address);
        return;
    }
    if (error == QAbstractSocket::SslHandshakeFailedError)
        fail(QNetworkReply::SslHandshakeFailedError,
            certificateProblems.isEmpty() ? QStringLiteral("TLS handshake failed") : certificateProblems.trimmed());
    else
        failForSocket(socket);
}

void HttpClient::abort()
{
    // Idle comes first: closing the socket emits disconnected(), which would report a body without
    // a length as finished.
    step = Step::Idle;
    sentAhead.clear();
    keepAlive = false;
    socket.abort();
}
