/*
 * Runs the proxy script as a child process and tells from its log whether a transfer went through
 * it. start() ends any earlier run, creates a new state folder and keeps the port the process
 * reports; address() and carried() depend on the kind chosen there. stop() resets the port but
 * leaves the folder, so the log stays readable until the next start.
 */
#include "proxyserverfixture.h"

#include <QFile>

#ifndef PROXYSERVER_SCRIPT
#error "PROXYSERVER_SCRIPT must name proxyserver.py"
#endif

// tinyproxy takes letters and digits only.
const QString ProxyServerFixture::User = QStringLiteral("proxyuser");
const QString ProxyServerFixture::Password = QStringLiteral("Px7proxySecret9");

ProxyServerFixture::~ProxyServerFixture()
{
    stop();
}

bool ProxyServerFixture::start(Kind newKind)
{
    stop();
    kind = newKind;
    state = std::make_unique<QTemporaryDir>();
    QStringList arguments {QStringLiteral("--kind"), kind == Http ? QStringLiteral("http") : QStringLiteral("socks5"),
        QStringLiteral("--state"), state->path()};
    if (kind == Http)
        arguments << QStringLiteral("--user") << User << QStringLiteral("--password") << Password;
    const QList<int> ports = process.start(QStringLiteral(PROXYSERVER_SCRIPT), arguments);
    // value(0) gives 0 for an empty list, so a failed start leaves no stale port behind.
    proxyPort = ports.value(0);
    return ports.size() == 1;
}

void ProxyServerFixture::stop()
{
    proxyPort = 0;
    process.stop();
}

QString ProxyServerFixture::address(const QString &password) const
{
    if (kind == Socks5)
        return QStringLiteral("socks5h://127.0.0.1:%1").arg(proxyPort);
    return QStringLiteral("http://%1:%2@127.0.0.1:%3").arg(User, password).arg(proxyPort);
}

bool ProxyServerFixture::carried(int port) const
{
    // Before the first start() there is no folder: the empty file name cannot be opened, and the
    // answer is false.
    QFile log(state ? state->filePath(kind == Http ? QStringLiteral("proxy.log") : QStringLiteral("danted.log")) : QString());
    if (!log.open(QIODevice::ReadOnly))
        return false;
    // tinyproxy names 127.0.0.1:PORT (or localhost:PORT), dante 127.0.0.1.PORT.
    const QByteArray separated = QByteArray(kind == Http ? ":" : ".") + QByteArray::number(port);
    const QByteArray text = log.readAll();
    return text.contains("127.0.0.1" + separated) || text.contains("localhost" + separated);
}
