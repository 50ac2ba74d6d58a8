// A full disk under the updater window, end to end. A volume too small for
// the update is told before anything is fetched; a volume that fills up on
// the way (powercutfs answering "no space left" from a seeded step on:
// staging, the journal, the backups, the renames) ends the run at that
// write, without fetching again. Either way: the box says the disk is full
// and how much room the update needs, the exit code is 4, the application
// folder is as before, and the next run with room completes.

#include "exitcode.h"
#include "powercutmount.h"
#include "updatesandbox.h"
#include "updatewindowrunner.h"
#include "webserverfixture.h"
#include "windowtexts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <unistd.h>

namespace {

using Files = QMap<QString, QByteArray>;

const int FileCount = 8;
const qint64 FileSize = 1024 * 1024;
const QString NeedsEightMegabytes = QStringLiteral("磁盘空间不足！更新需要 8.0 MB 可用空间，未安装任何文件！");

// Eight files of 1 MiB, all changed by the update.
Files release(char first)
{
    Files files;
    for (int index = 0; index < FileCount; ++index)
        files.insert(QStringLiteral("lib/f%1.dat").arg(index), QByteArray(FileSize, char(first + index)));
    return files;
}

const Files OldFiles = release('a');
const Files NewFiles = release('A');

Files installedFiles(const UpdateSandbox &sandbox)
{
    Files files;
    for (const QString &name : sandbox.appFiles()) {
        if (name.startsWith(QStringLiteral("lib/")))
            files.insert(name, sandbox.readAppFile(name));
    }
    return files;
}

QStringList cacheFiles(const UpdateSandbox &sandbox)
{
    return sandbox.appFiles().filter(QRegularExpression(QStringLiteral("^cache/")));
}

// A memory file system of a given size over a folder, whose files it keeps.
class SmallVolume
{
public:
    SmallVolume(const QString &folder, qint64 megabytes) : folder(folder), aside(folder + QStringLiteral("-aside"))
    {
        mounted = QDir().rename(folder, aside) && QDir().mkpath(folder)
            && QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", QStringLiteral("size=%1m").arg(megabytes), "tmpfs", folder})
                == 0;
        if (mounted)
            QProcess::execute(QStringLiteral("cp"), {"-a", aside + QStringLiteral("/."), folder});
    }
    ~SmallVolume()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {"-l", folder});
    }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool isMounted() const { return mounted; }
    bool grow(qint64 megabytes)
    {
        return QProcess::execute(QStringLiteral("mount"), {"-o", QStringLiteral("remount,size=%1m").arg(megabytes), folder}) == 0;
    }

private:
    QString folder;
    QString aside;
    bool mounted = false;
};

void checkToldDiskFull(const WindowRun &run, const UpdateSandbox &sandbox)
{
    QCOMPARE(run.exitCode, int(UpdateFailed));
    QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, NeedsEightMegabytes, "1", "1", CriticalIcon}}));
    QCOMPARE(run.statuses.last(), "状态：" + NeedsEightMegabytes);
    QCOMPARE(installedFiles(sandbox), OldFiles);
    QVERIFY(!QFileInfo::exists(sandbox.appPath(QStringLiteral("cache/install.journal"))));
    QVERIFY(!QFileInfo::exists(sandbox.appPath(QStringLiteral("cache/backup"))));
}

void checkCompleted(const WindowRun &run, const UpdateSandbox &sandbox)
{
    QCOMPARE(run.exitCode, int(UpdateCompleted));
    QCOMPARE(run.statuses.last(), CompletionStatus);
    QCOMPARE(installedFiles(sandbox), NewFiles);
    QCOMPARE(cacheFiles(sandbox), QStringList());
}

} // namespace

class DiskFullTest : public QObject
{
    Q_OBJECT

private:
    WebServerFixture web;
    QString base;
    quint32 seed = 0;

    void prepare(const UpdateSandbox &sandbox)
    {
        QList<ManifestRow> rows;
        for (auto file = NewFiles.cbegin(); file != NewFiles.cend(); ++file) {
            sandbox.writeReleaseFile(file.key(), file.value());
            rows << ManifestRow {file.key(), QString::number(file.value().size()), sha256Of(file.value())};
        }
        sandbox.writeReleaseFile(QStringLiteral("QNAPP.xml"), manifestXml(QStringLiteral("[3.0.0]"), rows));
        for (auto file = OldFiles.cbegin(); file != OldFiles.cend(); ++file)
            sandbox.writeAppFile(file.key(), file.value());
    }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("mounting file systems needs root");
        seed = qEnvironmentVariableIsSet("DISK_FULL_SEED") ? quint32(qEnvironmentVariableIntValue("DISK_FULL_SEED"))
                                                           : QRandomGenerator::system()->generate();
        qInfo("seed %u (DISK_FULL_SEED repeats it)", seed);
    }

    // The issue's own case: 8 changed files of 1 MiB on a 12 MiB volume
    // (besides the updater's program) that holds the old ones.
    void tooSmallVolumeIsToldBeforeFetching()
    {
        UpdateSandbox sandbox;
        prepare(sandbox);
        QVERIFY(web.start(sandbox.serverRoot()));
        const qint64 programMegabytes = QFileInfo(sandbox.appPath(QStringLiteral("download.exe"))).size() / FileSize + 1;
        SmallVolume volume(QDir::cleanPath(sandbox.appPath()), programMegabytes + 12);
        QVERIFY(volume.isMounted());

        const WindowRun full = sandbox.runWithScreenshots(web.httpBase(), QStringLiteral("disk-full"));

        checkToldDiskFull(full, sandbox);
        QCOMPARE(full.log.count(QStringLiteral("正在下载")), 1); // the manifest only
        QCOMPARE(cacheFiles(sandbox), QStringList());

        QVERIFY(volume.grow(programMegabytes + 64));
        checkCompleted(sandbox.run(web.httpBase()), sandbox);
    }

    void volumeFillingUpInstallsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("staging") << "write"
                                 << ".part";
        QTest::newRow("journal") << "create"
                                 << "install.journal";
        QTest::newRow("backups") << "link"
                                 << "/cache/backup/";
        QTest::newRow("renames") << "rename"
                                 << ".dat /lib/";
    }

    // The step is seeded among its kind: a clean run on a copy of the
    // folder counts them first.
    void volumeFillingUpInstallsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        if (!PowerCutMount::isAvailable())
            QSKIP("powercutfs needs FUSE and root");
        UpdateSandbox sandbox;
        prepare(sandbox);
        QVERIFY(web.start(sandbox.serverRoot()));
        const QString app = QDir::cleanPath(sandbox.appPath());
        const QString backing = app + QStringLiteral("-backing");
        const QString pristine = app + QStringLiteral("-pristine");
        QVERIFY(QDir().rename(app, backing));
        QVERIFY(QDir().mkpath(app));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {"-a", backing, pristine}), 0);

        int steps = 0;
        {
            PowerCutMount counting(backing, app);
            QVERIFY(counting.isMounted());
            checkCompleted(sandbox.run(web.httpBase()), sandbox);
            for (const QString &line : counting.unmount()) {
                const QStringList fields = line.split(QLatin1Char(' '));
                steps += fields.value(1) == kind && line.contains(text);
            }
        }
        QVERIFY(steps > 0);
        QVERIFY(QDir(backing).removeRecursively());
        QVERIFY(QDir().rename(pristine, backing));
        const int step = 1 + QRandomGenerator(seed).bounded(steps);
        qInfo("full at %s %d of %d", qPrintable(kind), step, steps);

        WindowRun full;
        {
            PowerCutMount filling(backing, app, {"--full-at", QStringLiteral("%1:%2:%3").arg(kind, text).arg(step)});
            QVERIFY(filling.isMounted());
            full = sandbox.run(web.httpBase());
            checkToldDiskFull(full, sandbox);
            QVERIFY(filling.unmount().filter(QStringLiteral("full ")).size() == 1);
        }
        // Not fetched again: every file once at most, and the manifest.
        QVERIFY2(full.log.count(QStringLiteral("正在下载")) <= 1 + FileCount, qPrintable(full.log));

        PowerCutMount roomy(backing, app);
        QVERIFY(roomy.isMounted());
        checkCompleted(sandbox.run(web.httpBase()), sandbox);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--run-window") == 0)
        return runUpdateWindow(argc, argv, QString::fromUtf8(argv[2]), QString());
    QCoreApplication app(argc, argv);
    DiskFullTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "diskfull_test.moc"
