/*
 * Runs the web server script as a child process and measures what clients did from its access log.
 * start() turns its parameters into command-line options and keeps the two reported ports, from
 * which the base addresses are built. The counting methods read the log afresh on each call, and
 * since the state folder outlives stop(), they still work after the server has ended.
 */
#include "webserverfixture.h"

#include <QFile>
#include <QSet>

#ifndef WEBSERVER_SCRIPT
#error "WEBSERVER_SCRIPT must name webserver.py"
#endif

namespace {

QString certificateName(WebServerFixture::Certificate certificate)
{
    // Good leaves the switch for the return below, which also covers a value outside the
    // enumeration.
    switch (certificate) {
    case WebServerFixture::Expired:
        return QStringLiteral("expired");
    case WebServerFixture::WrongHost:
        return QStringLiteral("wrong-host");
    case WebServerFixture::UnknownCa:
        return QStringLiteral("unknown-ca");
    case WebServerFixture::Revoked:
        return QStringLiteral("revoked");
    case WebServerFixture::RevocationUnreachable:
        return QStringLiteral("revocation-unreachable");
    case WebServerFixture::Good:
        break;
    }
    return QStringLiteral("good");
}

} // namespace

// User and password go into the addresses unescaped, so they may hold only characters that a URL
// allows there.
const QString WebServerFixture::User = QStringLiteral("updater");
const QString WebServerFixture::Password = QStringLiteral("Pw7-web-secret-Zq");

WebServerFixture::~WebServerFixture()
{
    // The state folder is destroyed before process, so the server has to end here first.
    stop();
}

bool WebServerFixture::start(
    const QString &root, Certificate certificate, const QStringList &stalled, const QMap<QString, QString> &redirects)
{
    // Also sets both ports to 0, which they keep if this start fails.
    stop();
    state.reset(new QTemporaryDir);
    QStringList arguments {QStringLiteral("--root"), root, QStringLiteral("--state"), state->path(), QStringLiteral("--user"), User,
        QStringLiteral("--password"), Password, QStringLiteral("--certificate"), certificateName(certificate)};
    for (const QString &name : stalled)
        arguments << QStringLiteral("--pace") << name + QStringLiteral("=stall");
    for (auto redirect = redirects.cbegin(); redirect != redirects.cend(); ++redirect)
        arguments << QStringLiteral("--redirect") << redirect.key() + QLatin1Char('=') + redirect.value();
    const QList<int> ports = process.start(QStringLiteral(WEBSERVER_SCRIPT), arguments);
    // The script reports HTTP first and HTTPS second; any other count is a failed start.
    if (ports.size() != 2)
        return false;
    httpPort = ports.at(0);
    httpsPort = ports.at(1);
    return true;
}

void WebServerFixture::stop()
{
    httpPort = httpsPort = 0;
    process.stop();
}

void WebServerFixture::outage(int ms)
{
    // Passing the current ports lets addresses handed out earlier work again after the outage.
    process.outage(ms, {QStringLiteral("--ports"), QString::number(httpPort), QString::number(httpsPort)});
}

QString WebServerFixture::httpBase() const
{
    return QStringLiteral("http://%1:%2@127.0.0.1:%3/").arg(User, Password).arg(httpPort);
}

QString WebServerFixture::httpsBase() const
{
    return QStringLiteral("https://%1:%2@127.0.0.1:%3/").arg(User, Password).arg(httpsPort);
}

QString WebServerFixture::caCertificatePath() const
{
    return state ? state->filePath(QStringLiteral("ca.pem")) : QString();
}

// Each line of the access log: connection number, path, protocol, body bytes sent.
QList<QList<QByteArray>> WebServerFixture::accessLog() const
{
    QList<QList<QByteArray>> lines;
    // Before the first start() the name is empty, the open fails and the log counts as empty.
    QFile log(state ? state->filePath(QStringLiteral("access.log")) : QString());
    if (log.open(QIODevice::ReadOnly)) {
        while (!log.atEnd())
            lines << log.readLine().trimmed().split(' ');
    }
    return lines;
}

QStringList WebServerFixture::protocols() const
{
    QStringList found;
    for (const QList<QByteArray> &line : accessLog()) {
        // value() gives an empty array for a line with too few fields, where at() would assert.
        const QString protocol = QString::fromLatin1(line.value(2));
        if (!found.contains(protocol))
            found << protocol;
    }
    return found;
}

int WebServerFixture::connections() const
{
    // Requests over a kept-alive connection share its number: lines numbered 1, 1, 2 make two
    // connections.
    QSet<QByteArray> numbers;
    for (const QList<QByteArray> &line : accessLog())
        numbers.insert(line.value(0));
    return numbers.size();
}

qint64 WebServerFixture::bytesSent() const
{
    qint64 sent = 0;
    for (const QList<QByteArray> &line : accessLog())
        sent += line.value(3).toLongLong();
    return sent;
}
