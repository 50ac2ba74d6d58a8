// Whole update runs in-process: a release installed over every way the
// updater reaches a server (FTPS both ways, HTTPS with HTTP/2, an HTTP proxy
// with Basic authentication, SOCKS5), and files cut off half-way continued
// where their staged part ends, within a run and in the next one.

#include "ftpserverfixture.h"
#include "manifestwriter.h"
#include "proxyserverfixture.h"
#include "updaterun.h"
#include "webserverfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Big enough that a transfer is cut in the middle, small enough for every
// test run; the benchmark's sizes are where speed is measured.
const qint64 LargeSize = 32LL * 1024 * 1024;
// Continuing must cost at most this share of the file besides the file.
const double ResumeOverhead = 0.1;

// A file of size bytes (sparse: no disk space on the server side) ending
// in mark, so that two versions of it differ.
bool writeLarge(const QString &path, qint64 size, const QByteArray &mark)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size) && file.seek(size - mark.size()) && file.write(mark) == mark.size();
}

bool writeManifest(const QString &release)
{
    const QString manifest = QFileInfo(release).absolutePath() + QStringLiteral("/QNAPP.xml");
    QFile::remove(release + QStringLiteral("/QNAPP.xml"));
    ManifestWriter writer;
    writer.setReleaseFolder(release);
    return writer.writeFile(manifest) && QFile::rename(manifest, release + QStringLiteral("/QNAPP.xml"));
}

QByteArray tail(const QString &path, int size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.seek(file.size() - size) ? file.read(size) : QByteArray();
}

// One application folder and the runs in it, each from within that folder.
class Application
{
public:
    Application() { QDir(folder.path()).mkpath(QStringLiteral("config")); }

    void trust(const QString &caCertificate) { QFile::copy(caCertificate, folder.filePath(UpdateRun::ExtraCaCertificatesFile)); }

    // cancelAt: the run is cancelled (as when the window closes) once this
    // many bytes of a file have arrived; negative for never.
    UpdateRun::Outcome run(const QString &base, const QString &proxy = QString(), qint64 cancelAt = -1)
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        UpdateRun update;
        update.setUpdateLocation(base + QStringLiteral("~repair/"));
        update.setApplicationFolder(folder.path());
        update.fetcher().setProxy(ProxySetting::fromText(proxy.isEmpty() ? QStringLiteral("direct") : proxy));
        Fetcher &fetcher = update.fetcher();
        QObject::connect(&fetcher, &Fetcher::dataArrived, &fetcher, [&fetcher, cancelAt](qint64 received) {
            if (cancelAt >= 0 && received >= cancelAt)
                fetcher.cancel();
        });
        const UpdateRun::Outcome outcome = update.run();
        QDir::setCurrent(previous);
        return outcome;
    }

    QString path(const QString &name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
};

} // namespace

Q_DECLARE_METATYPE(UpdateRun::Outcome)

class UpdateRunTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    FtpServerFixture ftp;
    WebServerFixture web;
    ProxyServerFixture proxy;

    QString server() const { return root.filePath(QStringLiteral("server")); }
    QString release() const { return root.filePath(QStringLiteral("server/~repair")); }

private slots:
    void init()
    {
        QDir(server()).removeRecursively();
        QVERIFY(QDir().mkpath(release()));
    }

    void aReleaseIsInstalledOverEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"ftpes", "ftps", "https (HTTP/2)", "HTTP proxy, Basic", "SOCKS5 proxy"})
            QTest::newRow(way) << way;
    }

    void aReleaseIsInstalledOverEveryWay()
    {
        QFETCH(QString, way);
        QVERIFY(writeLarge(release() + QStringLiteral("/a.bin"), 300000, "version 2"));
        QVERIFY(writeManifest(release()));
        Application app;
        QString base;
        QString through;
        if (way.startsWith(QLatin1String("ftp"))) {
            base = ftp.startTls(server(), way == QLatin1String("ftpes") ? FtpServerFixture::ExplicitTls : FtpServerFixture::ImplicitTls);
            app.trust(ftp.caCertificatePath());
        } else {
            QVERIFY(web.start(server()));
            base = web.httpsBase();
            app.trust(web.caCertificatePath());
        }
        if (way.contains(QLatin1String("proxy"))) {
            QVERIFY(proxy.start(way.startsWith(QLatin1String("HTTP")) ? ProxyServerFixture::Http : ProxyServerFixture::Socks5));
            through = proxy.address();
        }
        QVERIFY(!base.isEmpty());

        QCOMPARE(app.run(base, through), UpdateRun::Outcome::Installed);

        QCOMPARE(tail(app.path(QStringLiteral("a.bin")), 9), QByteArray("version 2"));
        if (way.startsWith(QLatin1String("https")))
            QCOMPARE(web.protocols(), QStringList {"HTTP/2.0"});
        if (!through.isEmpty())
            QVERIFY(proxy.carried(QUrl(base).port()));
    }

    // The server drops the connection half-way through the file: the next
    // attempt of the same run asks only for the rest.
    void aDroppedConnectionContinuesWhereItWasCut()
    {
        QVERIFY(writeLarge(release() + QStringLiteral("/large.bin"), LargeSize, "end"));
        QVERIFY(writeManifest(release()));
        Application app;
        const QString base = ftp.start(server(), {{"large.bin", FtpServerFixture::Cut}});

        QCOMPARE(app.run(base), UpdateRun::Outcome::Installed);

        QCOMPARE(QFileInfo(app.path(QStringLiteral("large.bin"))).size(), LargeSize);
        QVERIFY2(ftp.bytesSent() <= LargeSize * (1 + ResumeOverhead), qPrintable(QString::number(ftp.bytesSent())));
    }

    // A run ended half-way (the window closed) leaves its part; the next run
    // fetches only the rest, unless the release changed meanwhile: then
    // the new file is fetched whole and installed as it is now.
    void theNextRunContinuesAnEndedOne_data()
    {
        QTest::addColumn<bool>("releaseChanged");
        QTest::newRow("same release") << false;
        QTest::newRow("the file changed meanwhile") << true;
    }

    void theNextRunContinuesAnEndedOne()
    {
        QFETCH(bool, releaseChanged);
        const QString large = release() + QStringLiteral("/large.bin");
        QVERIFY(writeLarge(large, LargeSize, "first"));
        QVERIFY(writeManifest(release()));
        Application app;
        const QString base = ftp.start(server());
        QCOMPARE(app.run(base, QString(), LargeSize / 2), UpdateRun::Outcome::Cancelled);
        QVERIFY(!QFileInfo::exists(app.path(QStringLiteral("large.bin"))));
        // What the server sent before it saw the end (more than arrived: the
        // rest was on its way).
        QTRY_VERIFY(ftp.bytesSent() >= LargeSize / 2);
        const qint64 sentBefore = ftp.bytesSent();
        if (releaseChanged) {
            QVERIFY(writeLarge(large, LargeSize, "other"));
            QVERIFY(writeManifest(release()));
        }

        QCOMPARE(app.run(base), UpdateRun::Outcome::Installed);

        QCOMPARE(tail(app.path(QStringLiteral("large.bin")), 5), releaseChanged ? QByteArray("other") : QByteArray("first"));
        QCOMPARE(QDir(app.path(QStringLiteral("cache/update_temp"))).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The second run: at most the half that had not arrived, or the new file whole.
        const qint64 sent = ftp.bytesSent() - sentBefore;
        QVERIFY2(releaseChanged ? sent >= LargeSize && sent <= LargeSize * (1 + ResumeOverhead) : sent <= LargeSize / 2 + 4096,
            qPrintable(QString::number(sent)));
    }
};

QTEST_GUILESS_MAIN(UpdateRunTest)
#include "updaterun_test.moc"
