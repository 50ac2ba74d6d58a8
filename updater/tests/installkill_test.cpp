// Installations killed with SIGKILL at random moments (seeded): after each
// kill every file is whole, a start with the server unreachable leaves the
// whole old or the whole new release, and a start with the server back ends
// with exactly the new release and an empty cache. The engine's installation
// runs in this program itself (--install, --start), so that a kill costs
// milliseconds; one case kills the real updater program.

#include "exitcode.h"
#include "ftpserverfixture.h"
#include "installation.h"
#include "installjournal.h"
#include "programnames.h"
#include "releasefiles.h"
#include "selfreplacescript.h"
#include "stepwatch.h"
#include "updatepaths.h"
#include "updaterun.h"
#include "updatesandbox.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

namespace {

const QString InstallOption = QStringLiteral("--install");
const QString StartOption = QStringLiteral("--start");
// Kills that must land while the journal exists, and a bound on the runs
// spent on them.
// Fewer under Wine, where each start of a program takes a tenth of a second.
#ifdef Q_OS_WIN
const int KillsDuringInstallation = 12;
const int MaxRuns = 60;
#else
const int KillsDuringInstallation = 50;
const int MaxRuns = 200;
#endif
// A base address where nothing listens (a port reserved for the system).
const QString Nowhere = QStringLiteral("ftp://127.0.0.1:1/");

// changed files (of several sizes), unchanged ones, and added ones in new
// folders; the updater's own program changes with newUpdater.
Release makeRelease(int changed, int unchanged, int added, bool newUpdater)
{
    Release release;
    for (int index = 0; index < changed + unchanged; ++index) {
        const QString name = QStringLiteral("lib/part%1.dat").arg(index, 3, 10, QLatin1Char('0'));
        const QByteArray old = QByteArray::number(index).repeated(100 + index % 7 * 300);
        release.oldFiles.insert(name, "old " + old);
        release.newFiles.insert(name, index < changed ? "new " + old + old.left(index % 5 * 100) : "old " + old);
    }
    for (int index = 0; index < added; ++index)
        release.newFiles.insert(
            QStringLiteral("plugins/p%1/added%2.dat").arg(index % 5).arg(index), QByteArray::number(index).repeated(500));
    release.oldFiles.insert(UpdaterProgramName, "old updater");
    release.newFiles.insert(UpdaterProgramName, newUpdater ? "new updater" : "old updater");
    return release;
}

// Starts the self-replacement script in app as the window does once the
// updater has ended.
void startSelfReplaceScript(QProcess &script, const QString &app)
{
#ifdef Q_OS_WIN
    script.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QDir::toNativeSeparators(QDir(app).filePath(SelfReplaceScriptName))});
#else
    script.start(QStringLiteral("/bin/sh"), {QDir(app).filePath(SelfReplaceScriptName)});
#endif
}

// --install <app>: installs what is staged, as the end of an update run
// does (self-replacement script included).
int installStagedFiles(const QString &app)
{
    QList<ManifestFile> files;
    const QString staging = QDir(app).filePath(StagingFolder);
    QDirIterator it(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << ManifestFile {QDir(staging).relativeFilePath(it.next())};
    const bool withUpdater = QFileInfo::exists(QDir(app).filePath(CacheFolder + UpdaterProgramName));
    if (withUpdater)
        files << ManifestFile {UpdaterProgramName};
    if (!installStaged(app, files).isEmpty())
        return 1;
    return !withUpdater || writeSelfReplaceScript(app, UpdaterProgramName) ? 0 : 1;
}

// --start <app> <unreachable> <base>: what the updater does from its start,
// without the window: once with a server that cannot be reached, and, after
// a line on standard input, once more with the server back. The outcomes
// are printed, one a line.
int startTwice(const QString &app, const QString &unreachable, const QString &base)
{
    for (const QString &location : {unreachable, base}) {
        finishInterruptedInstallation(app);
        UpdateRun run;
        run.setApplicationFolder(app);
        run.setUpdateLocation(location + QStringLiteral("~repair/"));
        std::printf("%d\n", int(run.run()));
        std::fflush(stdout);
        if (location == unreachable && std::getchar() == EOF)
            return 1;
    }
    return 0;
}

} // namespace

class InstallKillTest : public QObject
{
    Q_OBJECT

private:
    FtpServerFixture server;
    QString base;
    quint32 seed = 0;

    // A fresh application folder with the old release and the new one staged.
    void prepare(const UpdateSandbox &sandbox, const Release &release)
    {
        QDir(sandbox.appPath()).removeRecursively();
        for (auto file = release.oldFiles.cbegin(); file != release.oldFiles.cend(); ++file)
            sandbox.writeAppFile(file.key(), file.value());
        for (auto file = release.newFiles.cbegin(); file != release.newFiles.cend(); ++file) {
            if (release.oldFiles.value(file.key()) == file.value())
                continue;
            const QString folder = file.key() == UpdaterProgramName ? CacheFolder : StagingFolder;
            sandbox.writeAppFile(folder + file.key(), file.value());
        }
    }

    void publish(const UpdateSandbox &sandbox, const Release &release)
    {
        QList<ManifestRow> rows;
        for (auto file = release.newFiles.cbegin(); file != release.newFiles.cend(); ++file) {
            sandbox.writeReleaseFile(file.key(), file.value());
            rows << ManifestRow {file.key(), QString::number(file.value().size()), sha256Of(file.value())};
        }
        sandbox.writeReleaseFile(ManifestName, manifestXml(QStringLiteral("[3.0.0]"), rows));
    }

    // Installs and, with killAt >= 0, kills the installing process at the
    // killAt-th step it takes: the journal written, a file renamed out of
    // staging or the cache, the journal rewritten or removed. The steps of
    // the self-replacement script after the updater count on. The number
    // of steps taken.
    int install(const UpdateSandbox &sandbox, int killAt)
    {
        StepWatch steps(sandbox.appPath());
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QCoreApplication::applicationFilePath(), {InstallOption, sandbox.appPath()});
        if (!steps.killAt(driver, killAt))
            return steps.count();
        const bool installed = driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0;
        if (!QTest::qVerify(installed, "installed", "the installation failed", __FILE__, __LINE__))
            return steps.count();
        if (!QFileInfo::exists(sandbox.appPath(SelfReplaceScriptName)))
            return steps.count();
        QProcess script;
        startSelfReplaceScript(script, sandbox.appPath());
        steps.killAt(script, killAt);
        QFile::remove(sandbox.appPath(SelfReplaceScriptName));
        return steps.count();
    }

    // Every file whole: the old copy or the new one, never missing, never torn.
    void checkWhole(const UpdateSandbox &sandbox, const Release &release)
    {
        const Files files = filesBelow(sandbox.appPath(), false);
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            QVERIFY2(release.newFiles.contains(file.key()), qPrintable(file.key()));
            QVERIFY2(file.value() == release.newFiles.value(file.key()) || file.value() == release.oldFiles.value(file.key()),
                qPrintable(file.key()));
        }
        for (auto file = release.oldFiles.cbegin(); file != release.oldFiles.cend(); ++file)
            QVERIFY2(files.contains(file.key()), qPrintable("missing " + file.key()));
    }

    // The starts after a kill; whether the release was old after the first.
    void startTwice(const UpdateSandbox &sandbox, const Release &release, bool &leftOld)
    {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QCoreApplication::applicationFilePath(), {StartOption, sandbox.appPath(), Nowhere, base});
        QVERIFY(driver.waitForReadyRead(30000));
        QCOMPARE(driver.readLine().trimmed().toInt(), int(UpdateRun::Outcome::ServerUnreachable));
        const Files afterUnreachable = filesBelow(sandbox.appPath(), false);
        leftOld = afterUnreachable == release.oldFiles;
        Files finished = release.newFiles;
#ifdef Q_OS_WIN
        // Windows replaces no running program's file: the updater's new copy
        // waits in the cache, under the journal, for the script.
        if (!leftOld && afterUnreachable.value(UpdaterProgramName) == release.oldFiles.value(UpdaterProgramName))
            finished[UpdaterProgramName] = release.oldFiles.value(UpdaterProgramName);
#endif
        const bool updaterWaits = finished != release.newFiles;
        QVERIFY2(leftOld || afterUnreachable == finished, qPrintable(describe(afterUnreachable, release)));
        QCOMPARE(QFileInfo::exists(sandbox.appPath(QStringLiteral("plugins"))), !leftOld); // made by the installation
        QCOMPARE(QFileInfo::exists(sandbox.appPath(InstallJournalName)), updaterWaits);
        QVERIFY(!QFileInfo::exists(sandbox.appPath(BackupFolder)));

        driver.write("\n");
        QVERIFY(driver.waitForFinished(30000));
        QCOMPARE(driver.readLine().trimmed().toInt(),
            int(leftOld || updaterWaits ? UpdateRun::Outcome::Installed : UpdateRun::Outcome::NothingToUpdate));
        if (QFileInfo::exists(sandbox.appPath(SelfReplaceScriptName))) {
            QProcess script;
            startSelfReplaceScript(script, sandbox.appPath());
            QVERIFY(script.waitForFinished(30000));
            QFile::remove(sandbox.appPath(SelfReplaceScriptName));
        }
        const Files afterUpdate = filesBelow(sandbox.appPath(), false);
        QVERIFY2(afterUpdate == release.newFiles, qPrintable(describe(afterUpdate, release)));
        QCOMPARE(filesBelow(sandbox.appPath(CacheFolder), true).keys(), QStringList());
    }

    void killAtRandomMoments(const Release &release)
    {
        UpdateSandbox sandbox;
        publish(sandbox, release);
        base = server.start(sandbox.serverRoot());
        QVERIFY(!base.isEmpty());
        prepare(sandbox, release);
        const int stepCount = install(sandbox, -1);
        QCOMPARE(filesBelow(sandbox.appPath(), false), release.newFiles);
        QCOMPARE(filesBelow(sandbox.appPath(CacheFolder), true).keys(), QStringList());

        QRandomGenerator random(seed);
        int during = 0, before = 0, after = 0, undone = 0, runs = 0;
        for (; during < KillsDuringInstallation && runs < MaxRuns; ++runs) {
            prepare(sandbox, release);
            install(sandbox, random.bounded(stepCount + 1));
            if (QTest::currentTestFailed())
                return;
            const bool journal = QFileInfo::exists(sandbox.appPath(InstallJournalName));
            checkWhole(sandbox, release);
            // Half the times a new file is still staged, it is damaged (a
            // disk error, a user tidying up): the installation cannot be
            // finished and must be undone.
            const QStringList staged = filesBelow(sandbox.appPath(StagingFolder), true).keys();
            const bool damaged = !staged.isEmpty() && random.bounded(2) == 0;
            if (damaged)
                sandbox.writeAppFile(StagingFolder + staged.at(random.bounded(staged.size())), "torn");
            bool leftOld = false;
            startTwice(sandbox, release, leftOld);
            if (QTest::currentTestFailed())
                return;
            if (journal)
                QCOMPARE(leftOld, damaged);
            during += journal;
            undone += journal && damaged;
            before += !journal && leftOld;
            after += !journal && !leftOld;
        }
        qInfo("seed %u: %d kills over %d steps: %d while the journal existed (%d of them undone), %d before it, %d after", seed, runs,
            stepCount, during, undone, before, after);
        QCOMPARE(during, KillsDuringInstallation);
    }

    // The real updater program, started in the application folder with a
    // base address; retried while another updater on this machine holds the
    // single-instance guard. Its exit code, or -1 when it was killed.
    int startProgram(const UpdateSandbox &sandbox, const QString &serverBase, int killAtStep = -1)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            StepWatch steps(sandbox.appPath());
            QProcess updater;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
            updater.setProcessEnvironment(environment);
            updater.setWorkingDirectory(startablePath(sandbox.appPath()));
            updater.start(startablePath(sandbox.appPath(UpdaterProgramName)), {serverBase, QStringLiteral("--close-when-done")});
            if (!steps.killAt(updater, killAtStep))
                return -1;
            if (updater.readAllStandardError().contains("quit QtDownload"))
                return updater.exitCode();
            QTest::qWait(200);
        }
        return -2;
    }

    // The real program with the old release, killed once its installation
    // has begun (the journal is there); a busy machine may let the
    // installation end before that, and the run is repeated.
    bool killProgramInstalling(const UpdateSandbox &sandbox, const Release &release, const QString &serverBase)
    {
        const QFile program(QStringLiteral(DOWNLOAD_PROGRAM));
        for (int attempt = 0; attempt < 5; ++attempt) {
            QDir(sandbox.appPath()).removeRecursively();
            for (auto file = release.oldFiles.cbegin(); file != release.oldFiles.cend(); ++file)
                sandbox.writeAppFile(file.key(), file.value());
            QFile::setPermissions(sandbox.appPath(UpdaterProgramName), program.permissions());
            // The staging folders, so that the renames out of them are seen.
            for (const QString folder : {"lib", "plugins/p0", "plugins/p1", "plugins/p2", "plugins/p3", "plugins/p4"})
                QDir().mkpath(sandbox.appPath(StagingFolder + folder));
            const int exitCode = startProgram(sandbox, serverBase, 1);
            if (exitCode != -1 && exitCode != int(UpdateCompleted)) {
                qWarning("the updater ended with %d", exitCode);
                return false;
            }
            if (exitCode == -1 && QFileInfo::exists(sandbox.appPath(InstallJournalName)))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        seed = qEnvironmentVariableIsSet("INSTALL_KILL_SEED") ? quint32(qEnvironmentVariableIntValue("INSTALL_KILL_SEED"))
                                                              : QRandomGenerator::system()->generate();
        qInfo("seed %u (INSTALL_KILL_SEED repeats it)", seed);
        // A kill loses nothing the system has accepted, so flushes to the
        // disk only cost time here: a memory file system spares them.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }

    // 280 files changed or added among 300.
    void killedInstallationLeavesOldOrNew()
    {
        killAtRandomMoments(makeRelease(230, 20, 50, false));
    }

    // A release with a new updater: the kills fall on the installation and
    // on the script that renames the updater's new copy into place.
    void killedSelfReplacementLeavesOldOrNew()
    {
        killAtRandomMoments(makeRelease(40, 5, 10, true));
    }

    // A journal is only ever acted on inside the application folder.
    void journalNamingFilesOutsideIsNotActedOn()
    {
        UpdateSandbox sandbox;
        const QString outside = QStringLiteral("../server/outside.txt");
        sandbox.writeAppFile(outside, "outside");
        sandbox.writeAppFile(StagingFolder + QStringLiteral("a.txt"), "new");
        JournalEntry entry;
        entry.target = outside;
        entry.staged = StagingFolder + QStringLiteral("a.txt");
        entry.backup = BackupFolder + QStringLiteral("a.txt");
        entry.sha256 = sha256Of("new");
        entry.existed = true;
        QVERIFY(InstallJournal(sandbox.appPath()).write({entry}));

        finishInterruptedInstallation(sandbox.appPath());

        QCOMPARE(sandbox.readAppFile(outside), QByteArray("outside"));
        QCOMPARE(sandbox.readAppFile(entry.staged), QByteArray("new"));
    }

    // The real program, window and all, killed once its installation has
    // begun. A start with the server unreachable finishes it; one with the
    // server back finishes it too and reports the update (exit code 0), as
    // the installation it ends is this release's.
    void killedUpdaterProgramLeavesOldOrNew_data()
    {
        QTest::addColumn<QString>("appFolder");
        QTest::newRow("app") << "app";
        // Chinese letters, spaces and, with the staged files, well over the
        // 260 characters of a classic Windows path.
        QTest::newRow("a Chinese folder name with spaces, deep")
            << QStringLiteral("Program Files/凯沃 套件") + QString(QStringLiteral("/") + QString(50, QLatin1Char('d'))).repeated(4);
    }

    void killedUpdaterProgramLeavesOldOrNew()
    {
        QFETCH(QString, appFolder);
        Release release = makeRelease(80, 10, 20, false);
        QFile program(QStringLiteral(DOWNLOAD_PROGRAM));
        QVERIFY(program.open(QIODevice::ReadOnly));
        release.oldFiles[UpdaterProgramName] = release.newFiles[UpdaterProgramName] = program.readAll();
        UpdateSandbox sandbox(appFolder);
        publish(sandbox, release);
        const QString serverBase = server.start(sandbox.serverRoot());
        QVERIFY(killProgramInstalling(sandbox, release, serverBase));
        checkWhole(sandbox, release);

        QCOMPARE(startProgram(sandbox, Nowhere), int(UpdateFailed));
        const Files afterUnreachable = filesBelow(sandbox.appPath(), false);
        QVERIFY2(afterUnreachable == release.newFiles, qPrintable(describe(afterUnreachable, release)));
        QCOMPARE(filesBelow(sandbox.appPath(CacheFolder), true).keys(), QStringList());

        QCOMPARE(startProgram(sandbox, serverBase), int(AlreadyUpToDate));
        QCOMPARE(filesBelow(sandbox.appPath(), false), release.newFiles);
        QCOMPARE(filesBelow(sandbox.appPath(CacheFolder), true).keys(), QStringList());

        QVERIFY(killProgramInstalling(sandbox, release, serverBase));
        QCOMPARE(startProgram(sandbox, serverBase), int(UpdateCompleted));
        QCOMPARE(filesBelow(sandbox.appPath(), false), release.newFiles);
        QCOMPARE(filesBelow(sandbox.appPath(CacheFolder), true).keys(), QStringList());
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && argv[1] == InstallOption) {
        QCoreApplication app(argc, argv);
        return installStagedFiles(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 5 && argv[1] == StartOption) {
        QCoreApplication app(argc, argv);
        return startTwice(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    InstallKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "installkill_test.moc"
