// The blocking download against a real FTP server on 127.0.0.1: complete and
// paced transfers, stalls, idle time between downloads, the bound on a
// first wait without data, closing during a wait, and the debug log.
//
// Every stall logs the count of stalls so far ("超时次数....." and the count),
// and a manifest that was read logs its release version, so the tests read
// both from the debug log.

#include "debuglog.h"
#include "ftpserverfixture.h"
#include "qtdownload.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A run that found nothing to update ends with this status, the window open.
const QString CompletionStatus = QStringLiteral("状态：已是最新版本（already up to date）");
const QString TimeOutLine = QStringLiteral("超时次数.....");
const QByteArray EmptyRelease = "<?xml version=\"1.0\"?><fileList><entry dir=\"[1.0]\"/></fileList>";
// Longer than the bound on a first wait without data.
const int FirstDataLimitWaitMs = 45000;

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// A server folder whose update location "~repair/" lists no files, so that a
// window's own update run ends at once, plus the files of a test.
class Release
{
public:
    Release() { write(QStringLiteral("QNAPP.xml"), EmptyRelease); }

    QString root() const { return dir.path(); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(QStringLiteral("~repair/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir dir;
};

// A shown updater window whose own update run has ended.
class FinishedWindow
{
public:
    explicit FinishedWindow(const QString &base)
    {
        window.SetServerUrl(base);
        window.show();
        // Closes any message box the run shows, noting its text.
        boxCloser.setInterval(100);
        QObject::connect(&boxCloser, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->close();
            }
        });
        boxCloser.start();
    }

    bool waitForCompletion(int timeoutMs = 10000, const QString &finalStatus = CompletionStatus)
    {
        QLabel *status = window.findChild<QLabel *>(QStringLiteral("labelStateTitle"));
        return status && QTest::qWaitFor([&] { return status->text() == finalStatus; }, timeoutMs);
    }

    QByteArray download(const QString &base, const QString &name)
    {
        // Built as the update procedure builds its addresses.
        return window.NetworkDownload(QUrl(base + QStringLiteral("~repair/") + name, QUrl::TolerantMode));
    }

    QProgressBar *progressBar() { return window.findChild<QProgressBar *>(QStringLiteral("progressBar")); }

    QtDownload window;
    QStringList boxes;

private:
    QTimer boxCloser;
};

} // namespace

class NetworkDownloadTest : public QObject
{
    Q_OBJECT

private:
    FtpServerFixture server;

private slots:
    void returnsTheWholeFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("plain file") << "plain.bin" << 300000;
        QTest::newRow("in a subfolder") << "data/deeper/sub.bin" << 1000;
        QTest::newRow("spaces and non-ASCII characters") << QStringLiteral("目录 一/文件 名 ü.txt") << 2000;
        QTest::newRow("empty file") << "empty.bin" << 0;
    }

    void returnsTheWholeFile()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        Release release;
        const QByteArray bytes = randomBytes(size);
        release.write(name, bytes);
        const QString base = server.start(release.root());
        DebugLog log;
        FinishedWindow finished(base);
        QVERIFY(finished.waitForCompletion());

        QCOMPARE(finished.download(base, name), bytes);
        QCOMPARE(log.count(TimeOutLine), 0);
    }

    void missingFileReturnsAtOnceWithoutTimeOut()
    {
        Release release;
        const QString base = server.start(release.root());
        DebugLog log;
        FinishedWindow finished(base);
        QVERIFY(finished.waitForCompletion());

        QCOMPARE(finished.download(base, QStringLiteral("absent.bin")), QByteArray());
        QVERIFY(log.text().contains(QStringLiteral("网络错误：203")));
        QCOMPARE(log.count(TimeOutLine), 0);
    }

    void shortPausesNeverTimeOut()
    {
        Release release;
        // Four chunks, three pauses shorter than the stall limit, longer in all.
        const QByteArray bytes = randomBytes(3 * 16384 + 100);
        release.write(QStringLiteral("slow.bin"), bytes);
        const QString base = server.start(release.root(), {{"slow.bin", FtpServerFixture::Slow}});
        DebugLog log;
        FinishedWindow finished(base);
        QVERIFY(finished.waitForCompletion());
        finished.progressBar()->setMaximum(bytes.size());

        QCOMPARE(finished.download(base, QStringLiteral("slow.bin")), bytes);
        QCOMPARE(log.count(TimeOutLine), 0);
        QCOMPARE(finished.progressBar()->value(), bytes.size());
    }

    void stallAfterDataReturnsThePartialBytes()
    {
        Release release;
        const QByteArray bytes = randomBytes(100000);
        release.write(QStringLiteral("stalls.bin"), bytes);
        const QString base = server.start(release.root(), {{"stalls.bin", FtpServerFixture::Stall}});
        DebugLog log;
        FinishedWindow finished(base);
        QVERIFY(finished.waitForCompletion());

        const QByteArray partial = finished.download(base, QStringLiteral("stalls.bin"));
        QVERIFY(!partial.isEmpty());
        QVERIFY(partial.size() < bytes.size());
        QCOMPARE(partial, bytes.left(partial.size()));
        QCOMPARE(log.count(TimeOutLine), 1);
        QVERIFY(log.text().contains(TimeOutLine + QStringLiteral(" 1")));
    }

    void idleTimeBetweenDownloadsIsNoStall()
    {
        Release release;
        const QByteArray bytes = randomBytes(500000);
        release.write(QStringLiteral("next.bin"), bytes);
        const QString base = server.start(release.root());
        DebugLog log;
        FinishedWindow finished(base);
        QVERIFY(finished.waitForCompletion());

        // Longer than the stall limit after the manifest's data, with no transfer running.
        QTest::qWait(6000);
        QCOMPARE(log.count(TimeOutLine), 0);
        QCOMPARE(finished.download(base, QStringLiteral("next.bin")), bytes);
        QCOMPARE(log.count(TimeOutLine), 0);
    }

    void firstDownloadWaitsForItsFirstData()
    {
        Release release;
        // The run's first download, the manifest, stays silent beyond the stall limit.
        const QString base = server.start(release.root(), {{"QNAPP.xml", FtpServerFixture::Delay}});
        DebugLog log;
        FinishedWindow finished(base);

        QVERIFY(finished.waitForCompletion(20000));
        QCOMPARE(log.count(TimeOutLine), 0);
        QVERIFY(log.text().contains(QStringLiteral("\"1.0\"")));
        QCOMPARE(finished.boxes, QStringList());
    }

    void serverThatNeverAnswersEndsAsAStall()
    {
        const QString base = server.startSilent();
        QVERIFY(!base.isEmpty());
        DebugLog log;
        FinishedWindow finished(base);

        const QString unreachable = QStringLiteral("无法连接更新服务器！");
        QVERIFY(finished.waitForCompletion(FirstDataLimitWaitMs, QStringLiteral("状态：") + unreachable));
        QCOMPARE(log.count(TimeOutLine), 1);
        QVERIFY(log.text().contains(TimeOutLine + QStringLiteral(" 1")));
        QTRY_COMPARE(finished.boxes, QStringList({unreachable}));
    }

    void closingTheWindowEndsTheWaitAtOnce()
    {
        Release release;
        const QByteArray bytes = randomBytes(10 * 16384);
        release.write(QStringLiteral("slow.bin"), bytes);
        const QString base = server.start(release.root(), {{"slow.bin", FtpServerFixture::Slow}});
        DebugLog log;
        FinishedWindow finished(base);
        QVERIFY(finished.waitForCompletion());

        QTimer::singleShot(500, &finished.window, &QWidget::close);
        const QByteArray partial = finished.download(base, QStringLiteral("slow.bin"));
        QVERIFY(partial.size() < bytes.size());
        QCOMPARE(partial, bytes.left(partial.size()));
        QVERIFY(log.text().contains(QStringLiteral("close QtDownload")));
        QVERIFY(!finished.window.isVisible());
    }

    void debugOutputNeverShowsThePassword()
    {
        Release release;
        release.write(QStringLiteral("a.bin"), randomBytes(1000));
        release.write(QStringLiteral("stalls.bin"), randomBytes(100000));
        const QString base = server.start(release.root(), {{"stalls.bin", FtpServerFixture::Stall}});
        QVERIFY(base.contains(FtpServerFixture::Password));
        DebugLog log;
        FinishedWindow finished(base);
        QVERIFY(finished.waitForCompletion());

        finished.download(base, QStringLiteral("a.bin")); // complete
        finished.download(base, QStringLiteral("absent.bin")); // error
        finished.download(base, QStringLiteral("stalls.bin")); // time-out

        QCOMPARE(log.count(QStringLiteral("正在下载")), 4);
        QVERIFY(log.text().contains(FtpServerFixture::User + QLatin1Char('@')));
        QVERIFY(log.text().contains(QStringLiteral("网络错误：")));
        QVERIFY(log.text().contains(TimeOutLine));
        QVERIFY2(!log.text().contains(FtpServerFixture::Password), qPrintable(log.text()));
    }
};

QTEST_MAIN(NetworkDownloadTest)
#include "networkdownload_test.moc"
