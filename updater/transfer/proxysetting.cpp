// The proxy of each transfer: the system's, or the one the user set.

#include "proxysetting.h"

#include <QStringList>

#ifdef Q_OS_WIN
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#else
#include <QByteArray>
#include <QRegularExpression>
#include <QtGlobal>
#endif

namespace {

#ifdef Q_OS_WIN

// Through WinHTTP: the user's settings, a PAC file or automatic detection.
QString systemProxyFor(const QUrl &url)
{
    for (const QNetworkProxy &proxy : QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url))) {
        if (proxy.type() == QNetworkProxy::HttpProxy)
            return QStringLiteral("http://%1:%2").arg(proxy.hostName()).arg(proxy.port());
        if (proxy.type() == QNetworkProxy::Socks5Proxy)
            return QStringLiteral("socks5h://%1:%2").arg(proxy.hostName()).arg(proxy.port());
        if (proxy.type() == QNetworkProxy::NoProxy)
            return QString();
    }
    return QString();
}

#else

QString environment(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name)).trimmed();
}

// no_proxy as curl and most tools read it: "*", or names and addresses
// separated by commas, each matching itself and (names) every name below it.
bool bypassed(const QString &host)
{
    QString list = environment("no_proxy");
    if (list.isEmpty())
        list = environment("NO_PROXY");
    for (QString entry : list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (host.compare(entry, Qt::CaseInsensitive) == 0 || host.endsWith(QLatin1Char('.') + entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The variable of the transfer's scheme, then all_proxy. Only the lower-case
// http_proxy counts: HTTP_PROXY may come from a request header in CGI.
QString systemProxyFor(const QUrl &url)
{
    if (bypassed(url.host()))
        return QString();
    const QString scheme = url.scheme() == QLatin1String("ftpes") ? QStringLiteral("ftp") : url.scheme();
    QString proxy = environment(qPrintable(scheme + QStringLiteral("_proxy")));
    if (proxy.isEmpty() && scheme != QLatin1String("http"))
        proxy = environment(qPrintable(scheme.toUpper() + QStringLiteral("_PROXY")));
    if (proxy.isEmpty())
        proxy = environment("all_proxy");
    if (proxy.isEmpty())
        proxy = environment("ALL_PROXY");
    return proxy;
}

#endif

const QString SystemName = QStringLiteral("system");

// address with account in it, unless it has one of its own.
QString withAccount(const QString &address, const QString &account)
{
    const int hostStart = address.indexOf(QLatin1String("://")) + 3;
    if (account.isEmpty() || hostStart < 3)
        return address;
    const int hostEnd = address.indexOf(QLatin1Char('/'), hostStart);
    if (address.mid(hostStart, hostEnd < 0 ? -1 : hostEnd - hostStart).contains(QLatin1Char('@')))
        return address;
    return address.left(hostStart) + account + QLatin1Char('@') + address.mid(hostStart);
}

} // namespace

ProxySetting ProxySetting::fromText(const QString &text)
{
    ProxySetting setting;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(SystemName, Qt::CaseInsensitive) == 0)
        return setting;
    const int at = trimmed.lastIndexOf(QLatin1Char('@'));
    if (at > 0 && !trimmed.contains(QLatin1String("://")) && trimmed.mid(at + 1).compare(SystemName, Qt::CaseInsensitive) == 0) {
        setting.account = trimmed.left(at);
        return setting;
    }
    setting.system = false;
    if (trimmed.compare(QLatin1String("direct"), Qt::CaseInsensitive) != 0)
        setting.address = trimmed;
    return setting;
}

QString ProxySetting::proxyFor(const QUrl &url) const
{
    return system ? withAccount(systemProxyFor(url), account) : address;
}
