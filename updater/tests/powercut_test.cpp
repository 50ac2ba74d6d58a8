// Power cuts during updates, on powercutfs: the application folder (and its
// cache/) lies on a file system that forgets, at the cut, whatever was not
// made durable by the strict POSIX rules (file data only through the
// file's own fsync, a folder's entries only through the folder's own
// fsync; see powercut/powercutfs.cpp). Each cut falls at a seeded change
// (a write, flush, rename, link, removal ...) of an update run, of the
// self-replacement script, or of the recovery at the next start, which is
// cut a second time now and then. After each cut a start with the server
// unreachable leaves every file whole and the folder all old or all new;
// the start with the server back is cut again up to three times, then let
// finish, and leaves exactly the new release and nothing in cache/.
//
// The updater's engine runs in this program itself (--update), so that a
// cut costs milliseconds.

#include "installation.h"
#include "powercutmount.h"
#include "programnames.h"
#include "releasefiles.h"
#include "selfreplacescript.h"
#include "updatepaths.h"
#include "updaterun.h"
#include "updatesandbox.h"
#include "webserverfixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const QString UpdateOption = QStringLiteral("--update");
const int CutsWanted = 100;
const int MaxChains = 200;
const int MaxCutsPerChain = 3;
// A base address where nothing listens (a port reserved for the system).
const QString Nowhere = QStringLiteral("http://127.0.0.1:1/");

// Small files changed, unchanged and added (in new folders), a few large
// ones, and a new copy of the updater's own program.
Release makeRelease()
{
    Release release;
    for (int index = 0; index < 60; ++index) {
        const QString name = QStringLiteral("lib/part%1.dat").arg(index, 3, 10, QLatin1Char('0'));
        const QByteArray old = QByteArray::number(index).repeated(300 + index % 7 * 500);
        release.oldFiles.insert(name, "old " + old);
        release.newFiles.insert(name, index < 50 ? "new " + old + old.left(index % 5 * 100) : "old " + old);
    }
    for (int index = 0; index < 12; ++index)
        release.newFiles.insert(
            QStringLiteral("plugins/p%1/added%2.dat").arg(index % 3).arg(index), QByteArray::number(index).repeated(900));
    for (int index = 0; index < 3; ++index) {
        const QString name = QStringLiteral("data/large%1.bin").arg(index);
        const QByteArray block = QByteArray::number(index).repeated(1024);
        release.oldFiles.insert(name, "old" + block.repeated(64 << index));
        release.newFiles.insert(name, "new" + block.repeated(64 << index));
    }
    release.oldFiles.insert(UpdaterProgramName, "old updater");
    release.newFiles.insert(UpdaterProgramName, "new updater");
    return release;
}

QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// The part of an update a change of powercutfs's log belongs to
// ("N kind paths", or "cut N kind paths" for the one a cut fell on).
QString placeOf(const QString &logLine)
{
    QStringList fields = logLine.split(QLatin1Char(' '));
    if (fields.first() == QLatin1String("cut"))
        fields.removeFirst();
    const QString kind = fields.value(1);
    const QString from = fields.value(2);
    const QString to = fields.value(3);
    if (from.contains(QLatin1String("install.journal")))
        return QStringLiteral("journal");
    if (from.endsWith(QLatin1String(".part")))
        return kind == QLatin1String("rename") ? QStringLiteral("staging") : QStringLiteral("fetching");
    if (from == QLatin1String("/cache/") + UpdaterProgramName && kind == QLatin1String("rename"))
        return QStringLiteral("self-replacement");
    if (from.startsWith(QLatin1String("/cache/backup")) || to.startsWith(QLatin1String("/cache/backup")))
        return QStringLiteral("backups");
    if (kind == QLatin1String("rename")
        || ((kind == QLatin1String("fsyncdir") || kind == QLatin1String("mkdir")) && !from.startsWith(QLatin1String("/cache"))))
        return QStringLiteral("renames");
    if (kind == QLatin1String("fsync") || kind == QLatin1String("fsyncdir") || kind == QLatin1String("mkdir"))
        return QStringLiteral("staging");
    return QStringLiteral("clean-up");
}

// --update <app> <base>: what the updater does from its start, without the
// window: finishes an interrupted installation, runs the update, writes
// the outcome to standard output.
int updateOnce(const QString &app, const QString &base)
{
    UpdateRun run;
    run.setInstalledAtStart(finishInterruptedInstallation(app));
    run.setApplicationFolder(app);
    run.setUpdateLocation(base + QStringLiteral("~repair/"));
    std::printf("%d\n", int(run.run()));
    return 0;
}

} // namespace

class PowerCutTest : public QObject
{
    Q_OBJECT

private:
    WebServerFixture web;
    QTemporaryDir root;
    const Release release = makeRelease();
    quint32 seed = 0;
    QByteArray lastLog; // of the last start, for a failure's message

    QString path(const QString &name) const { return root.filePath(name); }
    QString app() const { return path(QStringLiteral("app")); }
    QString backing() const { return path(QStringLiteral("backing")); }

    void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }

    void resetToOldRelease()
    {
        QVERIFY(QDir(backing()).removeRecursively());
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {"-a", path(QStringLiteral("template")), backing()}), 0);
    }

    // One start of the updater against base, on the mount; its outcome, or
    // -1 when the cut killed it. With Installed, the self-replacement
    // script runs after it, as the window starts it.
    int start(const QString &base)
    {
        QProcess updater;
        updater.start(QCoreApplication::applicationFilePath(), {UpdateOption, app(), base});
        updater.waitForFinished(60000);
        lastLog = updater.readAllStandardError();
        if (updater.exitStatus() != QProcess::NormalExit)
            return -1;
        const int outcome = updater.readAllStandardOutput().trimmed().toInt();
        const QString script = QDir(app()).filePath(SelfReplaceScriptName);
        if (outcome == int(UpdateRun::Outcome::Installed) && QFileInfo::exists(script)) {
            QProcess shell;
            shell.start(QStringLiteral("/bin/sh"), {script});
            shell.waitForFinished(60000);
        }
        return outcome;
    }

    // A start with the server unreachable: every file whole, the folder all
    // old or all new, no journal or backup left. Whether it was all new.
    bool checkUnreachableStart(bool &allNew)
    {
        PowerCutMount mount(backing(), app());
        if (!mount.isMounted())
            return false;
        const int outcome = start(Nowhere);
        const Files files = filesBelow(app(), false);
        allNew = files == release.newFiles;
        const bool allOld = files == release.oldFiles;
        const bool clean
            = !QFileInfo::exists(QDir(app()).filePath(InstallJournalName)) && !QFileInfo::exists(QDir(app()).filePath(BackupFolder));
        if (outcome != int(UpdateRun::Outcome::ServerUnreachable) || !(allOld || allNew) || !clean) {
            qWarning("after the start with the server unreachable (outcome %d, journal or backups %s): %s\n%s", outcome,
                clean ? "gone" : "left", qPrintable(describe(files, release)), lastLog.constData());
            return false;
        }
        return true;
    }

    // The start with the server back, let finish: exactly the new release,
    // nothing left in cache/.
    bool checkServerStart()
    {
        PowerCutMount mount(backing(), app());
        if (!mount.isMounted())
            return false;
        const int outcome = start(web.httpBase());
        if (QFileInfo::exists(QDir(app()).filePath(SelfReplaceScriptName)))
            QFile::remove(QDir(app()).filePath(SelfReplaceScriptName));
        const Files files = filesBelow(app(), false);
        const QStringList cache = filesIn(QDir(app()).filePath(CacheFolder));
        if ((outcome != int(UpdateRun::Outcome::Installed) && outcome != int(UpdateRun::Outcome::NothingToUpdate))
            || files != release.newFiles || !cache.isEmpty()) {
            qWarning("after the start with the server back (outcome %d): %s; in cache/: %s\n%s", outcome,
                qPrintable(describe(files, release)), qPrintable(cache.join(", ")), lastLog.constData());
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!PowerCutMount::isAvailable())
            QSKIP("powercutfs needs FUSE and root");
        QVERIFY(root.isValid());
        seed = qEnvironmentVariableIsSet("POWER_CUT_SEED") ? qEnvironmentVariable("POWER_CUT_SEED").toUInt()
                                                           : QRandomGenerator::system()->generate();
        qInfo("seed %u (POWER_CUT_SEED repeats it)", seed);
        QList<ManifestRow> rows;
        for (auto file = release.newFiles.cbegin(); file != release.newFiles.cend(); ++file) {
            writeFile(path(QStringLiteral("server/~repair/") + file.key()), file.value());
            rows << ManifestRow {file.key(), QString::number(file.value().size()), sha256Of(file.value())};
        }
        writeFile(path(QStringLiteral("server/~repair/QNAPP.xml")), manifestXml(QStringLiteral("[3.0.0]"), rows));
        for (auto file = release.oldFiles.cbegin(); file != release.oldFiles.cend(); ++file)
            writeFile(path(QStringLiteral("template/") + file.key()), file.value());
        QVERIFY(QDir().mkpath(app()));
        QVERIFY(web.start(path(QStringLiteral("server"))));
    }

    void powerCutsLeaveOldOrNew()
    {
        QElapsedTimer timer;
        timer.start();
        // A whole update without a cut: its changes, by the part of the
        // update they belong to. Each cut falls in a part taken in turn,
        // at a seeded change of it, so that the short parts (the journal)
        // get their share.
        resetToOldRelease();
        QMap<QString, QList<int>> changesOf;
        int changes = 0;
        {
            PowerCutMount mount(backing(), app());
            QVERIFY(mount.isMounted());
            QCOMPARE(start(web.httpBase()), int(UpdateRun::Outcome::Installed));
            for (const QString &line : mount.unmount()) {
                const int number = line.section(QLatin1Char(' '), 0, 0).toInt();
                if (number > 0)
                    changesOf[placeOf(line)] << number;
                changes = qMax(changes, number);
            }
        }
        QVERIFY(checkServerStart());
        const QStringList parts = changesOf.keys();

        QRandomGenerator random(seed);
        QMap<QString, int> places;
        int cuts = 0, chains = 0, leftNew = 0;
        for (; cuts < CutsWanted && chains < MaxChains; ++chains) {
            resetToOldRelease();
            const int chainCuts = 1 + random.bounded(MaxCutsPerChain);
            for (int index = 0; index < chainCuts; ++index) {
                // The first cut of an update at a change of the part whose
                // turn it is; later ones (the update resumed) anywhere.
                const QList<int> &part = changesOf.value(parts.at(chains % parts.size()));
                const int cutAt = index == 0 ? part.at(random.bounded(part.size())) : 1 + random.bounded(changes);
                QString cut;
                {
                    PowerCutMount mount(backing(), app(), {"--cut-at", QString::number(cutAt)});
                    QVERIFY(mount.isMounted());
                    start(web.httpBase());
                    cut = mount.unmount().filter(QRegularExpression(QStringLiteral("^cut "))).value(0);
                }
                if (cut.isEmpty())
                    break; // the run ended before its cut
                ++cuts;
                ++places[placeOf(cut)];
                // Two times in three, the recovery at the next start is cut too.
                if (QFileInfo::exists(QDir(backing()).filePath(InstallJournalName)) && random.bounded(3) != 0) {
                    PowerCutMount mount(backing(), app(), {"--cut-at", QString::number(1 + random.bounded(changes / 3))});
                    QVERIFY(mount.isMounted());
                    start(Nowhere);
                    const bool again = !mount.unmount().filter(QRegularExpression(QStringLiteral("^cut "))).isEmpty();
                    cuts += again;
                    places[QStringLiteral("recovery")] += again;
                }
                bool allNew = false;
                QVERIFY2(checkUnreachableStart(allNew), qPrintable(QStringLiteral("cut %1 (%2)").arg(cuts).arg(cut)));
                leftNew += allNew;
                if (allNew)
                    break;
            }
            QVERIFY2(checkServerStart(), qPrintable(QStringLiteral("after cut %1").arg(cuts)));
        }
        QStringList where;
        for (auto place = places.cbegin(); place != places.cend(); ++place)
            where << QStringLiteral("%1 %2").arg(place.value()).arg(place.key());
        qInfo("%d cuts in %d updates of %d changes each (%s); %d left the new release; %.1f s", cuts, chains, changes,
            qPrintable(where.join(", ")), leftNew, timer.elapsed() / 1000.0);
        QVERIFY(cuts >= CutsWanted);
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && argv[1] == UpdateOption) {
        QCoreApplication app(argc, argv);
        return updateOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    PowerCutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "powercut_test.moc"
