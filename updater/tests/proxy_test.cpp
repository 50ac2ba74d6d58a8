// Transfers through proxies: which proxy a transfer takes (the system's
// variables, the setting), real transfers through an HTTP proxy with Basic
// authentication and through SOCKS5, and how a refusing proxy ends them.

#include "fetcher.h"
#include "proxyserverfixture.h"
#include "proxysetting.h"
#include "webserverfixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// fetchThrough's callers compare the received bytes with this whole array, so a body cut short or
// altered on its way through a proxy fails the test.
const QByteArray Content(100000, 'p');

// Sets the proxy variables for one scope, and clears them after it.
class ProxyEnvironment
{
public:
    // Unsets the listed names first, so that a variable inherited from the shell that runs the
    // tests cannot decide a row; only then come the row's own values.
    explicit ProxyEnvironment(const QMap<QByteArray, QByteArray> &values)
    {
        for (const char *name : Names)
            qunsetenv(name);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            qputenv(value.key().constData(), value.value());
    }
    // Unsets the names instead of putting back what they held before the scope, so inherited
    // values stay gone for the tests that follow.
    ~ProxyEnvironment()
    {
        for (const char *name : Names)
            qunsetenv(name);
    }
    // A copy would unset the variables at the end of its own life, while the first object's scope
    // still relies on them.
    ProxyEnvironment(const ProxyEnvironment &) = delete;
    ProxyEnvironment &operator=(const ProxyEnvironment &) = delete;

private:
    static constexpr const char *Names[]
        = {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY"};
};

} // namespace

class ProxyTest : public QObject
{
    Q_OBJECT

private:
    // Declared before web, and so destroyed after it: the folder outlives the fixture that serves
    // files from it.
    QTemporaryDir root;
    WebServerFixture web;
    ProxyServerFixture proxy;

    // Runs one transfer with a Fetcher of its own, so that no proxy setting carries over from an
    // earlier call. An empty proxyText leaves the choice to the system's settings.
    FetchResult fetchThrough(const QString &proxyText, const QString &address, QByteArray *bytes = nullptr)
    {
        Fetcher fetcher;
        QFile ca(web.caCertificatePath());
        // A CA file that cannot be opened is not reported here; the fetch then runs without the
        // extra certificate.
        if (ca.open(QIODevice::ReadOnly))
            fetcher.setExtraCaCertificates(ca.readAll());
        fetcher.setProxy(ProxySetting::fromText(proxyText));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        const FetchResult result = fetcher.fetch(QUrl(address), sink);
        // Copied whatever the outcome, so that a test of a failed transfer can check that nothing
        // was written.
        if (bytes)
            *bytes = sink.data();
        return result;
    }

    // Any scheme other than "http" gets the https address. The name is appended directly, so the
    // bases must end in a slash.
    QString served(const QString &scheme) const
    {
        return (scheme == QLatin1String("http") ? web.httpBase() : web.httpsBase()) + QStringLiteral("a.bin");
    }

private slots:
    void initTestCase()
    {
        QFile file(root.filePath(QStringLiteral("a.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Content);
        // Closing flushes the file, so that all of its bytes are on disk before the server starts.
        file.close();
        QVERIFY(web.start(root.path()));
    }

#ifndef Q_OS_WIN
    // Elsewhere the system's settings are Windows' own (WinHTTP), not these variables.
    void systemSettingsFollowTheVariables_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("variables"); // NAME=VALUE
        // The address expected from proxyFor(); empty means a direct connection.
        QTest::addColumn<QString>("proxy");
        QTest::newRow("none set") << "https://example.invalid/" << QStringList() << "";
        // Both variables fit this URL, and the one named after the scheme wins over all_proxy.
        QTest::newRow("the scheme's own") << "https://example.invalid/" << QStringList {"https_proxy=http://p:1", "all_proxy=http://q:2"}
                                          << "http://p:1";
        QTest::newRow("upper case for https") << "https://example.invalid/" << QStringList {"HTTPS_PROXY=http://p:1"} << "http://p:1";
        QTest::newRow("never HTTP_PROXY") << "http://example.invalid/" << QStringList {"HTTP_PROXY=http://p:1"} << "";
        // No ftp_proxy is set, so all_proxy applies, and its socks5h scheme must come back
        // unchanged.
        QTest::newRow("all_proxy otherwise") << "ftp://example.invalid/" << QStringList {"all_proxy=socks5h://q:2"} << "socks5h://q:2";
        QTest::newRow("ftpes takes ftp_proxy") << "ftpes://example.invalid/" << QStringList {"ftp_proxy=http://p:1"} << "http://p:1";
        // The second entry matches, so the blank after the comma must not count as part of the
        // name, and the URL's port 8 must not prevent the match.
        QTest::newRow("no_proxy: the host") << "http://127.0.0.1:8/"
                                            << QStringList {"http_proxy=http://p:1", "no_proxy=localhost, 127.0.0.1"} << "";
        QTest::newRow("no_proxy: a domain") << "http://a.example.invalid/"
                                            << QStringList {"http_proxy=http://p:1", "no_proxy=.example.invalid"} << "";
        // "badexample.invalid" ends in "example.invalid", but the match would start in the middle
        // of a label, so the proxy stays in use.
        QTest::newRow("no_proxy: not a part of a name")
            << "http://badexample.invalid/" << QStringList {"http_proxy=http://p:1", "no_proxy=example.invalid"} << "http://p:1";
        QTest::newRow("no_proxy: everything") << "http://example.invalid/" << QStringList {"http_proxy=http://p:1", "NO_PROXY=*"} << "";
    }

    void systemSettingsFollowTheVariables()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, variables);
        QFETCH(QString, proxy);
        QMap<QByteArray, QByteArray> values;
        for (const QString &variable : variables)
            values.insert(variable.section(QLatin1Char('='), 0, 0).toLatin1(), variable.section(QLatin1Char('='), 1).toLatin1());
        const ProxyEnvironment environment(values);
        // A default ProxySetting and one made from empty text must both follow the variables.
        QCOMPARE(ProxySetting().proxyFor(QUrl(url)), proxy);
        QCOMPARE(ProxySetting::fromText(QString()).proxyFor(QUrl(url)), proxy);
        // A setting of its own replaces the system's.
        QCOMPARE(ProxySetting::fromText(QStringLiteral("direct")).proxyFor(QUrl(url)), QString());
        // The blanks around the address are dropped. This check also runs for the no_proxy rows,
        // so an explicit proxy must apply even where no_proxy=* is set.
        QCOMPARE(ProxySetting::fromText(QStringLiteral(" http://x:3 ")).proxyFor(QUrl(url)), QStringLiteral("http://x:3"));
    }

    // "user:password@system": the system's proxy with that account, unless
    // the system's setting has an account of its own.
    void anAccountJoinsTheSystemsProxy_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("variable"); // https_proxy
        QTest::addColumn<QString>("proxy");
        // %40 is an encoded "@". It must stay encoded in the result, where a bare "@" would blur
        // the border between account and host.
        QTest::newRow("added") << "u:p%40w@system"
                               << "http://p:1"
                               << "http://u:p%40w@p:1";
        QTest::newRow("the system's own account stays") << "u:p@system"
                                                        << "http://a:b@p:1"
                                                        << "http://a:b@p:1";
        // An account alone makes no proxy, and a variable that is set but empty counts as none.
        QTest::newRow("no proxy: none") << "u:p@system"
                                        << ""
                                        << "";
        QTest::newRow("\"system\" alone") << " System "
                                          << "socks5h://q:2"
                                          << "socks5h://q:2";
        // With a scheme in front the text is a full address: "system" is then an ordinary host
        // name, and the variable's p:1 is ignored.
        QTest::newRow("a proxy whose name ends in @system") << "http://u:p@system"
                                                            << "http://p:1"
                                                            << "http://u:p@system";
    }

    void anAccountJoinsTheSystemsProxy()
    {
        QFETCH(QString, setting);
        QFETCH(QString, variable);
        QFETCH(QString, proxy);
        const ProxyEnvironment environment({{"https_proxy", variable.toLatin1()}});
        QCOMPARE(ProxySetting::fromText(setting).proxyFor(QUrl("https://example.invalid/")), proxy);
    }

#endif

    void transfersGoThroughTheProxy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("HTTP proxy, Basic: http://") << int(ProxyServerFixture::Http) << "http";
        QTest::newRow("HTTP proxy, Basic: https:// (CONNECT)") << int(ProxyServerFixture::Http) << "https";
        QTest::newRow("SOCKS5: https://") << int(ProxyServerFixture::Socks5) << "https";
    }

    void transfersGoThroughTheProxy()
    {
        QFETCH(int, kind);
        QFETCH(QString, scheme);
        // Each start() makes a new state folder, so the log of an earlier row cannot satisfy
        // carried() below.
        QVERIFY(proxy.start(ProxyServerFixture::Kind(kind)));
        QByteArray bytes;

        const FetchResult result = fetchThrough(proxy.address(), served(scheme), &bytes);

        QCOMPARE(result.outcome, FetchOutcome::Done);
        QCOMPARE(bytes, Content);
        // Outcome and bytes would be the same for a direct transfer; only the proxy's log shows
        // which way it went.
        QVERIFY(proxy.carried(QUrl(served(scheme)).port()));
    }

#ifndef Q_OS_WIN
    // The three blocks share one proxy run and so one log. The no_proxy block must come first:
    // once the second has gone through the proxy, carried() stays true for this port.
    void theVariablesChooseTheProxy()
    {
        QVERIFY(proxy.start(ProxyServerFixture::Http));
        const QString https = served(QStringLiteral("https"));
        {
            const ProxyEnvironment environment({{"https_proxy", proxy.address().toLatin1()}, {"no_proxy", "127.0.0.1"}});
            QCOMPARE(fetchThrough(QString(), https).outcome, FetchOutcome::Done);
            QVERIFY(!proxy.carried(QUrl(https).port()));
        }
        {
            const ProxyEnvironment environment({{"https_proxy", proxy.address().toLatin1()}});
            QCOMPARE(fetchThrough(QString(), https).outcome, FetchOutcome::Done);
            QVERIFY(proxy.carried(QUrl(https).port()));
        }
        {
            // The account for the system's proxy from the setting.
            const ProxyEnvironment environment({{"https_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1()}});
            // The variable now lacks the account that address() includes, so the proxy refuses.
            // The next transfer differs only in the setting, so its success shows that the account
            // was joined.
            QVERIFY(fetchThrough(QString(), https).proxyRefused);
            const QString account = ProxyServerFixture::User + QLatin1Char(':') + ProxyServerFixture::Password;
            QCOMPARE(fetchThrough(account + QStringLiteral("@system"), https).outcome, FetchOutcome::Done);
        }
    }
#endif

    // Refused, whatever the way: the result says the proxy refused, and
    // nothing it reports holds the password.
    void aRefusingProxyEndsTheTransfer_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("wrongPassword"); // else: nothing listens on the proxy's port
        QTest::newRow("wrong password: http://") << "http" << true;
        QTest::newRow("wrong password: https://") << "https" << true;
        QTest::newRow("connection refused") << "https" << false;
    }

    void aRefusingProxyEndsTheTransfer()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, wrongPassword);
        QVERIFY(proxy.start(ProxyServerFixture::Http));
        // A distinctive word, so that finding it in the reason can only mean that the password
        // leaked into the message.
        const QString wrong = QStringLiteral("Wrong7Secret");
        QString address = proxy.address(wrong);
        if (!wrongPassword) {
            // Must come before stop(), which resets the port to 0. With port 40123, ":40123"
            // becomes ":1"; after stop() the search would be for ":0" and the address would keep
            // its old port.
            address.replace(QStringLiteral(":%1").arg(proxy.port()), QStringLiteral(":1"));
            proxy.stop();
        }
        QByteArray bytes;

        const FetchResult result = fetchThrough(address, served(scheme), &bytes);

        QCOMPARE(result.outcome, FetchOutcome::Failed);
        QVERIFY(result.proxyRefused);
        QVERIFY(!result.certificateRefused);
        // A proxy's refusal can carry an error page of its own, and none of that may end up in the
        // caller's file.
        QVERIFY(bytes.isEmpty());
        QVERIFY2(!result.reason.contains(wrong), qPrintable(result.reason));
    }
};

QTEST_GUILESS_MAIN(ProxyTest)
#include "proxy_test.moc"
