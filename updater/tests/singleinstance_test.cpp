// One updater per machine between real Windows processes of the updater:
// a second start ends at once with exit code 0, and the mark of a running
// updater goes with its process, also when that process is killed.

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

// One updater process of the Windows build started in folder against base.
class UpdaterRun
{
public:
    UpdaterRun(const QString &folder, const QString &base)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(DOWNLOAD_PROGRAM), {base});
        process.waitForStarted();
    }
    ~UpdaterRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    UpdaterRun(const UpdaterRun &) = delete;
    UpdaterRun &operator=(const UpdaterRun &) = delete;

    bool running() const { return process.state() == QProcess::Running; }

    QProcess process;
};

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

        UpdaterRun first(folder.path(), base);
        QTRY_VERIFY_WITH_TIMEOUT(anUpdaterRuns(), StartLimitMs);

        UpdaterRun second(folder.path(), base);
        QVERIFY(second.process.waitForFinished(StartLimitMs));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        const QString secondLog = QString::fromUtf8(second.process.readAllStandardError());
        QVERIFY2(!secondLog.contains(QStringLiteral("QtDownload")), qPrintable(secondLog));
        QVERIFY(first.running());

        first.process.kill(); // TerminateProcess: nothing of the updater's own runs
        QVERIFY(first.process.waitForFinished(StartLimitMs));
        QVERIFY(!anUpdaterRuns());

        UpdaterRun third(folder.path(), base);
        QTRY_VERIFY_WITH_TIMEOUT(anUpdaterRuns(), StartLimitMs);
        QVERIFY(third.running());
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "singleinstance_test.moc"
