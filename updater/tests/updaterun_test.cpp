// Whole update runs in-process: a release installed over every way the
// updater reaches a server (FTPS both ways, HTTPS with HTTP/2, an HTTP proxy
// with Basic authentication, SOCKS5), files cut off half-way continued
// where their staged part ends, within a run (also across a short outage of
// the server) and in the next one (also without a listed SHA-256).

#include "ftpserverfixture.h"
#include "manifestwriter.h"
#include "proxyserverfixture.h"
#include "underwine.h"
#include "updaterun.h"
#include "webserverfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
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

// A manifest as the oldest publishers write it: names and sizes, no hashes.
bool writeManifestWithoutHashes(const QString &release, const QString &name, qint64 size)
{
    QFile manifest(release + QStringLiteral("/QNAPP.xml"));
    if (!manifest.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&manifest);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("fileList"));
    xml.writeStartElement(QStringLiteral("entry"));
    xml.writeAttribute(QStringLiteral("dir"), QStringLiteral("[2.2.9]"));
    xml.writeStartElement(QStringLiteral("file"));
    xml.writeTextElement(QStringLiteral("name"), name);
    xml.writeTextElement(QStringLiteral("size"), QString::number(size));
    xml.writeEndDocument();
    return !xml.hasError();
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
        return run(base, proxy, cancelAt, -1, nullptr);
    }

    // As above; besides, once interruptAt bytes of a file have arrived,
    // interrupt runs (once, at once: a fast transfer may end within the
    // event loop's next pass).
    UpdateRun::Outcome run(
        const QString &base, const QString &proxy, qint64 cancelAt, qint64 interruptAt, const std::function<void()> &interrupt)
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        UpdateRun update;
        update.setUpdateLocation(base + QStringLiteral("~repair/"));
        update.setApplicationFolder(folder.path());
        update.fetcher().setProxy(ProxySetting::fromText(proxy.isEmpty() ? QStringLiteral("direct") : proxy));
        Fetcher &fetcher = update.fetcher();
        bool interrupted = false;
        QObject::connect(&fetcher, &Fetcher::dataArrived, &fetcher, [&](qint64 received) {
            if (cancelAt >= 0 && received >= cancelAt)
                fetcher.cancel();
            if (interrupt && !interrupted && interruptAt >= 0 && received >= interruptAt) {
                interrupted = true;
                interrupt();
            }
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

    // Serves the release over "ftp" or "https" (trusted by `app`); the base
    // address, empty when the web server did not start.
    QString serve(const QString &scheme, Application &app)
    {
        if (scheme == QLatin1String("ftp"))
            return ftp.start(server());
        if (!web.start(server()))
            return QString();
        app.trust(web.caCertificatePath());
        return web.httpsBase();
    }
    qint64 bytesSent(const QString &scheme) const { return scheme == QLatin1String("ftp") ? ftp.bytesSent() : web.bytesSent(); }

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
        if (way.startsWith(QLatin1String("https")) && !underWine()) // no HTTP/2 through Wine's Schannel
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

    // The server goes away for 2 s in the middle of the file and comes back
    // on the same port: the run waits for it and asks only for the rest.
    void aShortOutageIsWaitedFor_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("https") << "https";
    }

    void aShortOutageIsWaitedFor()
    {
        QFETCH(QString, scheme);
        QVERIFY(writeLarge(release() + QStringLiteral("/large.bin"), LargeSize, "end"));
        QVERIFY(writeManifest(release()));
        Application app;
        const QString base = serve(scheme, app);
        QVERIFY(!base.isEmpty());
        const auto sent = [&] { return bytesSent(scheme); };
        qint64 sentBefore = 0;
        const auto outage = [&] {
            if (scheme == QLatin1String("ftp"))
                ftp.outage(2000);
            else
                web.outage(2000);
            sentBefore = sent();
        };

        QCOMPARE(app.run(base, QString(), -1, LargeSize / 2, outage), UpdateRun::Outcome::Installed);

        QCOMPARE(tail(app.path(QStringLiteral("large.bin")), 3), QByteArray("end"));
        // After the outage the server sent the rest only (the first half had
        // arrived before it went away).
        const qint64 sentAfter = sent() - sentBefore;
        QVERIFY2(sentAfter <= LargeSize / 2 + LargeSize * ResumeOverhead, qPrintable(QString::number(sentAfter)));
    }

    // A run ended half-way (the window closed) leaves its part; the next run
    // fetches only the rest, unless the release changed meanwhile: then
    // the new file is fetched whole and installed as it is now. Without a
    // listed SHA-256 the part is continued on the server's validator alone
    // (HTTP: ETag; FTP: size and modification time), so there the file
    // changes with its size and the manifest unchanged.
    void theNextRunContinuesAnEndedOne_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("hashes");
        QTest::addColumn<bool>("releaseChanged");
        for (const char *scheme : {"ftp", "https"}) {
            for (const bool hashes : {true, false}) {
                const QByteArray name = QByteArray(scheme) + (hashes ? ", hashes listed" : ", no hashes");
                QTest::newRow(name + ", same release") << scheme << hashes << false;
                QTest::newRow(name + ", the file changed meanwhile") << scheme << hashes << true;
            }
        }
    }

    void theNextRunContinuesAnEndedOne()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, hashes);
        QFETCH(bool, releaseChanged);
        const QString large = release() + QStringLiteral("/large.bin");
        const auto publish = [&](const QByteArray &mark) {
            return writeLarge(large, LargeSize, mark)
                && (hashes ? writeManifest(release()) : writeManifestWithoutHashes(release(), "large.bin", LargeSize));
        };
        QVERIFY(publish("first"));
        Application app;
        const QString base = serve(scheme, app);
        QVERIFY(!base.isEmpty());
        const auto sent = [&] { return bytesSent(scheme); };
        QCOMPARE(app.run(base, QString(), LargeSize / 2), UpdateRun::Outcome::Cancelled);
        QVERIFY(!QFileInfo::exists(app.path(QStringLiteral("large.bin"))));
        // What the server sent before it saw the end (more than arrived: the
        // rest was on its way).
        QTRY_VERIFY(sent() >= LargeSize / 2);
        const qint64 sentBefore = sent();
        if (releaseChanged) {
            const QDateTime firstModified = QFileInfo(large).lastModified();
            QVERIFY(publish("other"));
            // Another second than the first version's, as servers tell them.
            QFile changed(large);
            QVERIFY(
                changed.open(QIODevice::ReadWrite) && changed.setFileTime(firstModified.addSecs(-3600), QFileDevice::FileModificationTime));
        }

        QCOMPARE(app.run(base), UpdateRun::Outcome::Installed);

        QCOMPARE(tail(app.path(QStringLiteral("large.bin")), 5), releaseChanged ? QByteArray("other") : QByteArray("first"));
        QCOMPARE(QDir(app.path(QStringLiteral("cache/update_temp"))).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The second run: at most the half that had not arrived, or the new
        // file whole. (Without hashes a web server answers the request for the
        // rest of the changed file with all of it; the answer is cut at its
        // head, but what the server pushed before counts here too.)
        const qint64 sentAgain = sent() - sentBefore;
        const bool wholeAnswerCut = releaseChanged && !hashes && scheme == QLatin1String("https");
        const qint64 most = releaseChanged ? LargeSize * (wholeAnswerCut ? 2 : 1 + ResumeOverhead) : LargeSize / 2 + 4096;
        QVERIFY2(sentAgain >= (releaseChanged ? LargeSize : 0) && sentAgain <= most, qPrintable(QString::number(sentAgain)));
    }
};

QTEST_GUILESS_MAIN(UpdateRunTest)
#include "updaterun_test.moc"
