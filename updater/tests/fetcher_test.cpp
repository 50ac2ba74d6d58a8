// The engine's transfers in-process against the real test servers: how each
// transfer ends, cancelling, certificate checks (HTTPS and FTPS), redirects,
// HTTP/2, continuing a cut-off file and the reuse of connections and logins
// across the transfers of one fetcher.

#include "fetcher.h"
#include "ftpserverfixture.h"
#include "underwine.h"
#include "vsftpdserverfixture.h"
#include "webserverfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Short limits keep stalled cases quick; the rules are the same.
const int StallMs = 500;
const int FirstDataMs = 2000;
// Keep this a multiple of 4, because randomBytes fills whole 32-bit words, and well above the 1000
// bytes that the size limit row and the changed file test use.
const int FileSize = 300000;

// Fills size / 4 words, 75000 for the 300000 bytes used here; a size that is no multiple of 4
// would leave its last one to three bytes unset. Random content makes a lost, repeated or shifted
// block show up in a comparison.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

struct Fetched
{
    FetchResult result;
    QByteArray bytes;
};

// Starts each transfer with an empty sink and hands back what arrived even when the transfer
// failed, so that tests can check partial bodies too. The default limit of -1 lets the 300000
// bytes of a.bin through whole.
Fetched fetchInto(Fetcher &fetcher, const QString &address, qint64 sizeLimit = -1)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    Fetched fetched;
    fetched.result = fetcher.fetch(QUrl(address), sink, sizeLimit);
    fetched.bytes = sink.data();
    return fetched;
}

} // namespace

// Lets QTest keep the enum in a data column and QFETCH read it back. The macro has to stand
// outside any namespace and ahead of the tests that use the type.
Q_DECLARE_METATYPE(FetchOutcome)

class FetcherTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    // Made once per test object. Whole and partial downloads are compared with this copy, not with
    // the served file read back.
    QByteArray content = randomBytes(FileSize);
    FtpServerFixture ftp;
    WebServerFixture web;

    // Creates the parent folders, so names such as small/0.txt work. The file is closed on return,
    // so its bytes are on disk before a server is asked for them. A failed QVERIFY here leaves
    // this helper but does not stop the calling function.
    void writeServed(const QString &name, const QByteArray &bytes)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Starts the server for the scheme and returns its base address, to which the tests append a
    // file name directly. The stalling stalls.bin is set up for plain FTP and for the web server,
    // not for FTP over TLS. One web server answers both http and https, and an empty string means
    // that it did not start.
    QString base(const QString &scheme)
    {
        if (scheme == QLatin1String("ftp"))
            return ftp.start(root.path(), {{"stalls.bin", FtpServerFixture::Stall}});
        if (scheme == QLatin1String("ftpes") || scheme == QLatin1String("ftps"))
            return ftp.startTls(
                root.path(), scheme == QLatin1String("ftpes") ? FtpServerFixture::ExplicitTls : FtpServerFixture::ImplicitTls);
        if (!web.start(root.path(), WebServerFixture::Good, {"stalls.bin"}))
            return QString();
        return scheme == QLatin1String("http") ? web.httpBase() : web.httpsBase();
    }

    // Joins the certificates of whichever fixtures have a readable file into one PEM text, which
    // may hold several. The tests call it once their server has started, and before the first
    // fetch that needs the trust.
    void trustTestCa(Fetcher &fetcher)
    {
        // The FTP server has a CA only when it speaks TLS.
        QByteArray pem;
        for (const QString &path : {web.caCertificatePath(), ftp.caCertificatePath()}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                pem += file.readAll();
        }
        fetcher.setExtraCaCertificates(pem);
    }

private slots:
    void initTestCase()
    {
        writeServed(QStringLiteral("a.bin"), content);
        writeServed(QStringLiteral("stalls.bin"), content);
        writeServed(QStringLiteral("open/a.bin"), content);
        // Five files of 100 bytes, filled with the letters a to e, so that a mix-up between them
        // would show in their content.
        for (int i = 0; i < 5; ++i)
            writeServed(QStringLiteral("small/%1.txt").arg(i), QByteArray(100, 'a' + i));
        writeServed(QStringLiteral("small/empty.txt"), QByteArray());
    }

    // Gives four rows for FTP and five each for HTTP and HTTPS. NoError beside Failed or Stalled
    // means that the fetcher itself ended the transfer: with a limit of 1000 the 300000 byte file
    // is refused although the network reported nothing wrong.
    void transfersEndWithTheirOutcome_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<FetchOutcome>("outcome");
        QTest::addColumn<int>("error");
        for (const QString scheme : {"ftp", "http", "https"}) {
            const QByteArray prefix = scheme.toLatin1() + ": ";
            QTest::newRow(prefix + "whole file")
                << scheme << "a.bin" << qint64(FileSize) << FetchOutcome::Done << int(QNetworkReply::NoError);
            QTest::newRow(prefix + "missing file")
                << scheme << "absent.bin" << qint64(-1) << FetchOutcome::Failed << int(QNetworkReply::ContentNotFoundError);
            QTest::newRow(prefix + "longer than listed")
                << scheme << "a.bin" << qint64(1000) << FetchOutcome::Failed << int(QNetworkReply::NoError);
            QTest::newRow(prefix + "stalled") << scheme << "stalls.bin" << qint64(-1) << FetchOutcome::Stalled
                                              << int(QNetworkReply::NoError);
            // Chunked transfer is a feature of HTTP, so FTP has no such row. No file is written
            // below chunked/; the web fixture has to answer that path with the content of a.bin.
            if (scheme != QLatin1String("ftp"))
                QTest::newRow(prefix + "chunked body")
                    << scheme << "chunked/a.bin" << qint64(FileSize) << FetchOutcome::Done << int(QNetworkReply::NoError);
        }
    }

    void transfersEndWithTheirOutcome()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, name);
        QFETCH(qint64, sizeLimit);
        QFETCH(FetchOutcome, outcome);
        QFETCH(int, error);
        const QString address = base(scheme);
        QVERIFY(!address.isEmpty());
        Fetcher fetcher;
        fetcher.setStallLimits(StallMs, FirstDataMs);
        trustTestCa(fetcher);
        // Connected before the fetch, since the signal comes while fetch() is still running.
        QSignalSpy stalls(&fetcher, &Fetcher::stalled);

        const Fetched fetched = fetchInto(fetcher, address + name, sizeLimit);

        QCOMPARE(fetched.result.outcome, outcome);
        QCOMPARE(int(fetched.result.error), error);
        QCOMPARE(fetched.result.received, qint64(fetched.bytes.size()));
        // Whatever reached the sink must be a true beginning of the file. This also catches the
        // body of an error page stored in place of a missing file, as its text would not match the
        // random content.
        QCOMPARE(fetched.bytes, content.left(fetched.bytes.size()));
        if (outcome == FetchOutcome::Done)
            QCOMPARE(fetched.bytes, content);
        if (sizeLimit >= 0)
            QVERIFY(fetched.result.received <= sizeLimit || outcome == FetchOutcome::Failed);
        // A stall must be signalled exactly once and counted once, and the other outcomes not at
        // all.
        QCOMPARE(stalls.count(), outcome == FetchOutcome::Stalled ? 1 : 0);
        QCOMPARE(fetcher.stallCount(), stalls.count());
        QVERIFY(!fetched.result.reason.contains(FtpServerFixture::Password));
        QVERIFY(!fetched.result.reason.contains(WebServerFixture::Password));
    }

    // A sink that takes nothing (a full disk) ends the transfer as failed,
    // with the reason; the same fetcher goes on with the next file.
    void aSinkThatCannotBeWrittenFailsTheTransfer()
    {
        const QString address = base(QStringLiteral("http"));
        Fetcher fetcher;
        QFile full(QStringLiteral("/dev/full"));
        if (!full.exists())
            QSKIP("this system has no /dev/full");
        // Writing to /dev/full fails with "no space left". Without Unbuffered, QFile could take
        // the bytes into its own buffer and report success, and the error would come too late for
        // the fetcher to see it.
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));

        const FetchResult refused = fetcher.fetch(QUrl(address + "a.bin"), full);

        QCOMPARE(refused.outcome, FetchOutcome::Failed);
        QVERIFY2(refused.reason.startsWith(QStringLiteral("cannot write")), qPrintable(refused.reason));
        QCOMPARE(fetchInto(fetcher, address + "a.bin").bytes, content);
    }

    void cancelEndsTheWaitAndEveryLaterOne()
    {
        const QString address = base(QStringLiteral("http"));
        Fetcher fetcher;
        // fetch() blocks its caller, so the timer can fire only because events are handled during
        // the wait. The stalling file makes sure that the transfer is still open after 300 ms.
        QTimer::singleShot(300, &fetcher, &Fetcher::cancel);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(fetchInto(fetcher, address + "stalls.bin").result.outcome, FetchOutcome::Cancelled);
        // The default stall limit is in force here, so ending sooner shows that cancel() ended the
        // wait and not the stall check.
        QVERIFY(clock.elapsed() < Fetcher::StallLimitMs);
        // Cancelling lasts: a file that would arrive without trouble is refused too, so a
        // cancelled fetcher cannot be used again.
        QCOMPARE(fetchInto(fetcher, address + "a.bin").result.outcome, FetchOutcome::Cancelled);
    }

    void tlsTrustsTheSystemStoreAndTheExtraCertificatesOnly_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("https") << "https";
        QTest::newRow("ftpes: explicit TLS") << "ftpes";
        QTest::newRow("ftps: implicit TLS") << "ftps";
    }

    void tlsTrustsTheSystemStoreAndTheExtraCertificatesOnly()
    {
        QFETCH(QString, scheme);
        const QString address = base(scheme) + QStringLiteral("a.bin");
        // This fetcher is never given the test CA, which the system store does not know. The
        // refusal has to come before any content reaches the sink, and certificateRefused tells it
        // apart from other failures.
        Fetcher systemOnly;
        const Fetched refused = fetchInto(systemOnly, address);
        QCOMPARE(refused.result.outcome, FetchOutcome::Failed);
        QVERIFY(refused.result.certificateRefused);
        QVERIFY(refused.bytes.isEmpty());

        // A second fetcher, as the extra certificates belong to one instance. Server and address
        // stay the same, so trust is the only difference between the two halves of the test.
        Fetcher withTestCa;
        trustTestCa(withTestCa);
        const Fetched trusted = fetchInto(withTestCa, address);
        QVERIFY2(trusted.result.outcome == FetchOutcome::Done, qPrintable(trusted.result.reason));
        QVERIFY(!trusted.result.certificateRefused);
        QCOMPARE(trusted.bytes, content);
    }

    void httpsSpeaksHttp2WhereOffered()
    {
        const QString https = base(QStringLiteral("https"));
        Fetcher fetcher;
        trustTestCa(fetcher);
        QCOMPARE(fetchInto(fetcher, https + "a.bin").bytes, content);
        // Over plain HTTP there is no TLS handshake in which to agree on HTTP/2, so HTTP/1.1 is
        // expected. The protocols are compared in order, which is why the HTTPS fetch comes first.
        QCOMPARE(fetchInto(fetcher, web.httpBase() + "open/a.bin").bytes, content);
        if (underWine())
            QSKIP("Wine's Schannel offers no HTTP/2 (ALPN): only Windows shows it");
        QCOMPARE(web.protocols(), QStringList({"HTTP/2.0", "HTTP/1.1"}));
    }

    // The sink holds the first part of the file already: only the rest is
    // asked for and appended.
    void aFileContinuesWhereTheSinkEnds_data()
    {
        QTest::addColumn<QString>("scheme");
        for (const char *scheme : {"ftp", "ftpes", "http", "https"})
            QTest::newRow(scheme) << scheme;
    }

    void aFileContinuesWhereTheSinkEnds()
    {
        QFETCH(QString, scheme);
        const QString address = base(scheme) + QStringLiteral("a.bin");
        Fetcher fetcher;
        trustTestCa(fetcher);
        // The sink holds 150000 bytes and stands at its end, and the same number is passed as the
        // offset. A server sending the whole file again would leave 450000 bytes in the sink and
        // fail the comparison.
        const qint64 half = FileSize / 2;
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        sink.write(content.left(half));

        const FetchResult result = fetcher.fetch(QUrl(address), sink, FileSize, half);

        QVERIFY2(result.outcome == FetchOutcome::Done, qPrintable(result.reason));
        // The limit and the received count both cover the whole file, the part already held
        // included: 300000, not the 150000 that were fetched now.
        QCOMPARE(result.received, qint64(FileSize));
        QCOMPARE(sink.data(), content);
    }

    // Over HTTP the rest is taken only while the file is the one whose
    // first part the sink holds: when its validator changed, nothing is
    // appended and the result says the file must be fetched whole.
    void aChangedFileIsNotContinued()
    {
        writeServed(QStringLiteral("changing.bin"), content);
        const QString address = base(QStringLiteral("https")) + QStringLiteral("changing.bin");
        Fetcher fetcher;
        trustTestCa(fetcher);
        // fetch() takes no validator as an argument, so the fetcher can know the old one only from
        // this earlier transfer. The same instance must therefore make both requests.
        QCOMPARE(fetchInto(fetcher, address).bytes, content);
        // The file grows by 8 bytes but keeps its beginning, so the 1000 bytes in the sink fit
        // both versions and the change shows in the validator alone.
        writeServed(QStringLiteral("changing.bin"), content + "and more");
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        sink.write(content.left(1000));

        const FetchResult result = fetcher.fetch(QUrl(address), sink, -1, 1000);

        QCOMPARE(result.outcome, FetchOutcome::Failed);
        QVERIFY(result.resumeRefused);
        QCOMPARE(sink.data(), content.left(1000));
    }

    void redirectsToAnotherHostOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<FetchOutcome>("outcome");
        QTest::newRow("same host over HTTP") << "http://127.0.0.1:{http_port}/open/a.bin" << FetchOutcome::Done;
        QTest::newRow("to HTTPS") << "https://127.0.0.1:{https_port}/open/a.bin" << FetchOutcome::Done;
        QTest::newRow("another host over HTTP") << "http://localhost:{http_port}/open/a.bin" << FetchOutcome::Failed;
    }

    void redirectsToAnotherHostOnlyOverHttps()
    {
        QFETCH(QString, target);
        QFETCH(FetchOutcome, outcome);
        // Started directly because base() passes no redirects. Each row begins at the plain HTTP
        // address, so the target alone decides the outcome.
        QVERIFY(web.start(root.path(), WebServerFixture::Good, {}, {{"moved.bin", target}}));
        Fetcher fetcher;
        trustTestCa(fetcher);

        const Fetched fetched = fetchInto(fetcher, web.httpBase() + "moved.bin");

        QCOMPARE(fetched.result.outcome, outcome);
        if (outcome == FetchOutcome::Done)
            QCOMPARE(fetched.bytes, content);
        else
            QVERIFY(fetched.bytes.isEmpty());
    }

    void connectionsAndLoginsAreReused_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("ftpes") << "ftpes";
        QTest::newRow("http") << "http";
        QTest::newRow("https") << "https";
    }

    // One fetcher must serve the whole loop, since connections are kept per fetcher. The expected
    // count of 1 in each row also relies on the fixtures counting afresh from each start.
    void connectionsAndLoginsAreReused()
    {
        QFETCH(QString, scheme);
        const QString address = base(scheme);
        Fetcher fetcher;
        trustTestCa(fetcher);
        for (int i = 0; i < 5; ++i) {
            const FetchResult result = fetchInto(fetcher, address + QStringLiteral("small/%1.txt").arg(i)).result;
            QVERIFY2(result.outcome == FetchOutcome::Done, qPrintable(result.reason));
        }
        // FTP opens a new data connection for each file even when all goes well, so logins are
        // counted there; for HTTP the connections themselves are counted.
        QCOMPARE(scheme.startsWith(QLatin1String("ftp")) ? ftp.logins() : web.connections(), 1);
    }

    // With an idle timeout of 0.5 s, the pause of 1500 ms outlasts the control connection, so the
    // second file needs a second login. Without EPSV there is no pause, and falling back to PASV
    // must work within the first login.
    void ftpCopesWithServersThatCloseIdleConnectionsOrRefuseEpsv_data()
    {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("logins");
        QTest::newRow("idle connection closed between files") << QStringList {"--idle-timeout", "0.5"} << 1500 << 2;
        QTest::newRow("no EPSV, so PASV") << QStringList {"--no-epsv"} << 0 << 1;
    }

    void ftpCopesWithServersThatCloseIdleConnectionsOrRefuseEpsv()
    {
        QFETCH(QStringList, serverOptions);
        QFETCH(int, pauseMs);
        QFETCH(int, logins);
        const QString address = ftp.start(root.path(), {}, serverOptions);
        QVERIFY(!address.isEmpty());
        Fetcher fetcher;
        QCOMPARE(fetchInto(fetcher, address + "a.bin").bytes, content);
        QTest::qWait(pauseMs);
        const Fetched second = fetchInto(fetcher, address + "open/a.bin");
        // The reason is printed on failure, where QCOMPARE would show only the differing bytes.
        QVERIFY2(second.bytes == content, qPrintable(second.result.reason));
        QCOMPARE(ftp.logins(), logins);
    }

    // vsftpd as FTPS sites run it: every data connection must resume the
    // control connection's TLS session, and a data connection's handshake
    // waits for the client to speak first.
    void ftpsWorksWithVsftpd_data()
    {
        // The mode travels as an int, which QTest can store without registering the enum, and is
        // cast back when the server starts.
        QTest::addColumn<int>("tls");
        QTest::newRow("ftpes: explicit TLS") << int(VsftpdServerFixture::ExplicitTls);
        QTest::newRow("ftps: implicit TLS") << int(VsftpdServerFixture::ImplicitTls);
    }

    void ftpsWorksWithVsftpd()
    {
        QFETCH(int, tls);
        const QString unavailable = VsftpdServerFixture::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        if (underWine())
            QSKIP("Wine's Schannel does not resume the TLS session on the data connection, as vsftpd demands: only Windows shows it");
        VsftpdServerFixture vsftpd;
        const QString address = vsftpd.start(root.path(), VsftpdServerFixture::Tls(tls));
        QVERIFY(!address.isEmpty());
        Fetcher fetcher;
        // Read here directly, because trustTestCa knows only the ftp and web fixtures of the
        // class.
        QFile ca(vsftpd.caCertificatePath());
        QVERIFY(ca.open(QIODevice::ReadOnly));
        fetcher.setExtraCaCertificates(ca.readAll());
        // Should both sides wait for the other to begin the handshake, these limits end the
        // transfer as stalled within seconds, and the test fails with its reason.
        fetcher.setStallLimits(StallMs, FirstDataMs);
        // All four files go through one fetcher, so later ones meet a control connection already
        // in use. For the empty file no content arrives at all, yet the transfer must still end as
        // Done with size 0.
        for (const QString name : {"a.bin", "small/0.txt", "small/empty.txt", "open/a.bin"}) {
            const Fetched fetched = fetchInto(fetcher, address + name);
            QVERIFY2(fetched.result.outcome == FetchOutcome::Done, qPrintable(name + QStringLiteral(": ") + fetched.result.reason));
            QCOMPARE(fetched.bytes.size(), QFileInfo(root.filePath(name)).size());
        }
    }

    void ftpRefusesLineBreaksInAddresses()
    {
        // Decoded, the name would end the RETR command and send one of its own.
        const QString address = ftp.start(root.path());
        Fetcher fetcher;
        // %0D%0A decodes to a line break and %20 to a space, so the server would read a second
        // command, DELE a.bin.
        const Fetched fetched = fetchInto(fetcher, address + QStringLiteral("a.bin%0D%0ADELE%20a.bin"));
        QCOMPARE(fetched.result.outcome, FetchOutcome::Failed);
        QCOMPARE(fetched.result.error, QNetworkReply::ProtocolInvalidOperationError);
        QVERIFY(fetched.bytes.isEmpty());
        // Getting the file afterwards proves that it was not deleted and that the refusal leaves
        // the fetcher usable.
        QCOMPARE(fetchInto(fetcher, address + "a.bin").bytes, content);
    }
};

// Creates a QCoreApplication, which the timers and the waiting in these tests need, without asking
// for a display.
QTEST_GUILESS_MAIN(FetcherTest)
#include "fetcher_test.moc"
