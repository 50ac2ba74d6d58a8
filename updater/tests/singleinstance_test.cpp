// One updater per machine between real Windows processes of the updater:
// a second start ends at once with exit code 0, and the mark of a running
// updater goes with its process, also when that process is killed.

#include "updaterrun.h"
#include "webserverfixture.h"

#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int StartLimitMs = 20000;

// The mark a running updater holds (main/singleinstance.cpp).
bool anUpdaterRuns()
{
    QSharedMemory probe(QStringLiteral("download"));
    if (!probe.attach())
        return false;
    probe.detach(); // at once: while attached, the probe would keep the mark alive
    return true;
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void secondStartExitsAtOnceAndAKilledUpdaterLeavesNoMark()
    {
        // The manifest never comes: an updater stays in its first download.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("server/~repair")));
        WebServerFixture web;
        QVERIFY(web.start(folder.filePath(QStringLiteral("server")), WebServerFixture::Good, {QStringLiteral("QNAPP.xml")}));
        const QString base = web.httpBase() + QStringLiteral("~repair/");
        QVERIFY(!anUpdaterRuns());

        UpdaterRun first(QStringLiteral(DOWNLOAD_PROGRAM), folder.path(), {base});
        QTRY_VERIFY_WITH_TIMEOUT(anUpdaterRuns(), StartLimitMs);

        UpdaterRun second(QStringLiteral(DOWNLOAD_PROGRAM), folder.path(), {base});
        QVERIFY(second.process.waitForFinished(StartLimitMs));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY2(!second.log().contains(QStringLiteral("QtDownload")), qPrintable(second.log()));
        QVERIFY(first.running());

        first.process.kill(); // TerminateProcess: nothing of the updater's own runs
        QVERIFY(first.process.waitForFinished(StartLimitMs));
        QVERIFY(!anUpdaterRuns());

        UpdaterRun third(QStringLiteral(DOWNLOAD_PROGRAM), folder.path(), {base});
        QTRY_VERIFY_WITH_TIMEOUT(anUpdaterRuns(), StartLimitMs);
        QVERIFY(third.running());
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "singleinstance_test.moc"
