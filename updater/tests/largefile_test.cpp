// A whole update of a 5 GiB file (sparse on the server) in-process, over FTP
// and over HTTPS: the listed size survives the manifest, the file arrives
// complete, and the updater's peak memory stays small. Prints the peak.

#include "ftpserverfixture.h"
#include "manifestwriter.h"
#include "updaterun.h"
#include "webserverfixture.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const qint64 HugeSize = 5LL * 1024 * 1024 * 1024;
// Far below the file's size: the data must go to disk as it arrives.
const qint64 PeakMemoryBoundKiB = 128 * 1024;
// The downloaded copy is real data: room for it and a margin.
const qint64 FreeSpaceNeeded = HugeSize + 2LL * 1024 * 1024 * 1024;

qint64 peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class LargeFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    FtpServerFixture ftp;
    WebServerFixture web;

private slots:
    void initTestCase()
    {
        const qint64 free = QStorageInfo(root.path()).bytesAvailable();
        if (free < FreeSpaceNeeded)
            QSKIP(qPrintable(QStringLiteral("needs %1 GiB of free disk space, %2 GiB left").arg(FreeSpaceNeeded >> 30).arg(free >> 30)));
        const QString release = root.filePath(QStringLiteral("server/~repair"));
        QVERIFY(QDir().mkpath(release));
        QFile huge(release + QStringLiteral("/huge.bin"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(HugeSize)); // a hole: no disk space on the server side
        huge.close();
        ManifestWriter writer;
        writer.setReleaseFolder(release);
        QVERIFY(writer.writeFile(root.filePath(QStringLiteral("QNAPP.xml"))));
        QVERIFY(QFile::rename(root.filePath(QStringLiteral("QNAPP.xml")), release + QStringLiteral("/QNAPP.xml")));
    }

    void updatesAFileOfFiveGibibytes_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("https") << "https";
    }

    void updatesAFileOfFiveGibibytes()
    {
        QFETCH(QString, scheme);
        QTemporaryDir app;
        QString base;
        if (scheme == QLatin1String("ftp")) {
            base = ftp.start(root.filePath(QStringLiteral("server")));
        } else {
            QVERIFY(web.start(root.filePath(QStringLiteral("server"))));
            base = web.httpsBase();
            QVERIFY(QDir(app.path()).mkpath(QStringLiteral("config")));
            QVERIFY(QFile::copy(web.caCertificatePath(), app.filePath(UpdateRun::ExtraCaCertificatesFile)));
        }
        QVERIFY(!base.isEmpty());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(app.path()));
        UpdateRun run;
        run.setUpdateLocation(base + QStringLiteral("~repair/"));
        run.setApplicationFolder(app.path());
        QElapsedTimer clock;
        clock.start();
        const UpdateRun::Outcome outcome = run.run();
        const qint64 seconds = clock.elapsed() / 1000;
        QDir::setCurrent(previous);

        const qint64 peak = peakMemoryKiB();
        qInfo("%s: 5 GiB updated in %lld s, peak memory of the process %.1f MiB", qPrintable(scheme), seconds, peak / 1024.0);
        QCOMPARE(outcome, UpdateRun::Outcome::Installed);
        QCOMPARE(QFileInfo(app.filePath(QStringLiteral("huge.bin"))).size(), HugeSize);
        QCOMPARE(QDir(app.filePath(QStringLiteral("cache/update_temp"))).entryList(QDir::Files | QDir::Hidden), QStringList());
#ifndef __SANITIZE_ADDRESS__ // the address sanitizer's own bookkeeping takes hundreds of MiB
        QVERIFY2(peak > 0 && peak < PeakMemoryBoundKiB, qPrintable(QString::number(peak)));
#endif
    }
};

QTEST_GUILESS_MAIN(LargeFileTest)
#include "largefile_test.moc"
