// Installing staged files over the application folder through a journal,
// all or nothing across crashes.

#include "installation.h"

#include "diskspace.h"
#include "durablefiles.h"
#include "filehash.h"
#include "installjournal.h"
#include "programnames.h"
#include "updatepaths.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

namespace {

#ifdef Q_OS_WIN
// A running program's file cannot be replaced: the script does it later.
const bool CanReplaceRunningProgram = false;
#else
const bool CanReplaceRunningProgram = true;
#endif

// The outermost folder that does not exist yet on the way to the file at
// relative, relative to app; empty when its folder exists.
QString outermostMissingFolder(const QDir &app, const QString &relative)
{
    QString missing;
    for (QString folder = QFileInfo(relative).path(); folder != QLatin1String(".") && !app.exists(folder);
         folder = QFileInfo(folder).path())
        missing = folder;
    return missing;
}

JournalEntry entryFor(const QDir &app, const ManifestFile &file)
{
    JournalEntry entry;
    entry.target = file.name;
    entry.deferred = file.name == UpdaterProgramName;
    entry.staged = (entry.deferred ? CacheFolder : StagingFolder) + file.name;
    entry.backup = BackupFolder + file.name;
    entry.sha256 = file.sha256.isEmpty() ? fileSha256(app.filePath(entry.staged)) : file.sha256;
    entry.existed = QFileInfo::exists(app.filePath(file.name));
    entry.createdFolder = outermostMissingFolder(app, file.name);
    return entry;
}

// The name that failed, noting whether the volume was full: asked at once,
// before another call can change the system's error.
QString failedAt(const QString &name, bool *outOfSpace)
{
    if (outOfSpace)
        *outOfSpace = failedForLackOfSpace();
    return name;
}

// Syncs the folders holding the given files of the journal, and the
// folders above them up to the application folder: a folder made on the
// way (staging's, the backups') is on the disk only through its parent.
void syncFoldersOf(const QDir &app, const QList<JournalEntry> &entries, QString JournalEntry::*path)
{
    QSet<QString> folders;
    for (const JournalEntry &entry : entries) {
        for (QString folder = QFileInfo(entry.*path).path(); !folders.contains(folder); folder = QFileInfo(folder).path()) {
            folders.insert(folder);
            if (folder == QLatin1String("."))
                break;
        }
    }
    QStringList paths;
    for (const QString &folder : folders)
        paths << app.filePath(folder);
    syncFolders(paths);
}

// Removes the files below the staging folder that match pattern, hidden
// ones included; the folders stay for the next run.
void removeStaged(const QDir &app, const QString &pattern)
{
    QDirIterator files(app.filePath(StagingFolder), {pattern}, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        QFile::remove(files.next());
}

// Backups, hidden ones included; a link in there is removed, never followed.
void removeBackups(const QDir &app)
{
    QDir(app.filePath(BackupFolder)).removeRecursively();
}

// The first half of a change: the old target gets its second name, and the
// folders a new target needs are made. A backup already there was made by
// this installation, before a crash: it holds the old file, which the
// target may no longer do.
bool prepareTarget(const QDir &app, const JournalEntry &entry)
{
    const QString target = app.filePath(entry.target);
    if (!entry.createdFolder.isEmpty() && !QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    const QString backup = app.filePath(entry.backup);
    if (!entry.existed || QFileInfo::exists(backup))
        return true;
    return QDir().mkpath(QFileInfo(backup).absolutePath()) && keepSecondName(target, backup);
}

// Syncs the folders that hold the folders made for new targets.
void syncParentsOfCreatedFolders(const QDir &app, const QList<JournalEntry> &entries)
{
    QSet<QString> parents;
    for (const JournalEntry &entry : entries) {
        if (entry.createdFolder.isEmpty())
            continue;
        for (QString folder = QFileInfo(entry.target).path(); folder != QLatin1String("."); folder = QFileInfo(folder).path()) {
            parents.insert(QFileInfo(app.filePath(folder)).absolutePath());
            if (folder == entry.createdFolder)
                break;
        }
    }
    syncFolders(parents.values());
}

// Makes the changes whose new file is still staged (the updater's own
// program's only withDeferred) in two rounds: every target is prepared,
// and once the backups are on the disk, the new files are renamed over
// their targets. The target that failed; empty when all worked.
QString applyStaged(const QDir &app, const QList<JournalEntry> &entries, bool withDeferred, bool *outOfSpace = nullptr)
{
    QList<JournalEntry> pending;
    for (const JournalEntry &entry : entries) {
        if ((withDeferred || !entry.deferred) && QFileInfo::exists(app.filePath(entry.staged)))
            pending << entry;
    }
    for (const JournalEntry &entry : pending) {
        if (!prepareTarget(app, entry))
            return failedAt(entry.target, outOfSpace);
    }
    syncFoldersOf(app, pending, &JournalEntry::backup);
    syncParentsOfCreatedFolders(app, pending);
    for (const JournalEntry &entry : pending) {
        const QString staged = app.filePath(entry.staged);
        if (!replaceFile(staged, app.filePath(entry.target)))
            return failedAt(entry.target, outOfSpace);
        QFile::remove(staged); // still there when it was a second name of the target
    }
    syncFoldersOf(app, pending, &JournalEntry::target);
    return QString();
}

// Puts every change back, the last first: new files return to staging, old
// ones to their names, folders made for them go. A backup exists only once
// its target is about to change; a file that is only staged was not
// touched, nor was a target whose rename failed (its new file is still
// staged and the target is not that file: restoring it would fail the same
// way, in use or protected as it is). The updater's own program is never
// replaced before the rest is complete, so it has nothing to undo. False
// when an old file could not be put back: its backup must then stay.
bool rollBack(const QDir &app, const QList<JournalEntry> &entries)
{
    bool restored = true;
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->deferred)
            continue;
        const QString target = app.filePath(entry->target);
        const QString staged = app.filePath(entry->staged);
        const QString backup = app.filePath(entry->backup);
        const bool newInPlace = !QFileInfo::exists(staged) && QFileInfo::exists(target);
        const bool neverReplaced = !newInPlace && QFileInfo::exists(target) && fileSha256(target) != entry->sha256;
        if (newInPlace)
            QDir().mkpath(QFileInfo(staged).absolutePath());
        if (entry->existed) {
            if (!QFileInfo::exists(backup) || neverReplaced)
                continue;
            if (newInPlace)
                keepSecondName(target, staged);
            if (!replaceFile(backup, target)) {
                qDebug() << "无法恢复文件" << entry->target;
                restored = false;
            }
            continue;
        }
        if (newInPlace ? !replaceFile(target, staged) : (QFileInfo::exists(target) && !QFile::remove(target))) {
            qDebug() << "无法放回暂存文件" << entry->staged;
            restored = false;
        }
        if (entry->createdFolder.isEmpty())
            continue;
        for (QString folder = QFileInfo(entry->target).path(); folder != QLatin1String("."); folder = QFileInfo(folder).path()) {
            app.rmdir(folder);
            if (folder == entry->createdFolder)
                break;
        }
    }
    syncFoldersOf(app, entries, &JournalEntry::target);
    syncFoldersOf(app, entries, &JournalEntry::staged);
    return restored;
}

// Undoes the installation; its backups and journal go once every old file
// is back, otherwise the next start tries again.
void undo(const QDir &app, const InstallJournal &journal, const QList<JournalEntry> &entries)
{
    if (!rollBack(app, entries))
        return;
    removeBackups(app);
    journal.remove();
}

// The clean-up once every change is made: the journal shrinks to the
// updater's own program if it still waits for the script, else it goes
// last.
void complete(const QDir &app, const InstallJournal &journal, const QList<JournalEntry> &entries)
{
    QList<JournalEntry> waiting;
    for (const JournalEntry &entry : entries) {
        if (entry.deferred && QFileInfo::exists(app.filePath(entry.staged)))
            waiting << entry;
    }
    if (!waiting.isEmpty() && !journal.write(waiting))
        qDebug() << "无法写入安装日志";
    removeBackups(app);
    removeStaged(app, QStringLiteral("*"));
    // Gone for good before the journal: a staged copy back after a power
    // cut would wait in the cache for nothing.
    syncFoldersOf(app, entries, &JournalEntry::staged);
    const QFileInfoList oldCopies = app.entryInfoList(QStringList(OldMainProgramPattern));
    for (const QFileInfo &old : oldCopies) {
        qDebug() << "删除旧程序" << old.absoluteFilePath();
        QFile::remove(old.absoluteFilePath());
    }
    if (waiting.isEmpty())
        journal.remove();
}

// Whether the new file of entry is there and whole: staged, or already in place.
bool newFileThere(const QDir &app, const JournalEntry &entry)
{
    const QString staged = app.filePath(entry.staged);
    return (QFileInfo::exists(staged) ? fileSha256(staged) : fileSha256(app.filePath(entry.target))) == entry.sha256;
}

} // namespace

QString installStaged(const QString &appFolder, const QList<ManifestFile> &files, bool *outOfSpace)
{
    const QDir app(appFolder);
    for (const ManifestFile &file : files) {
        const QFileInfo existing(app.filePath(file.name));
        if (existing.exists() && (!existing.isFile() || !(existing.permissions() & QFileDevice::WriteOwner))) {
            qDebug() << "无法安装文件" << file.name;
            return file.name;
        }
    }
    QList<JournalEntry> entries;
    for (const ManifestFile &file : files)
        entries << entryFor(app, file);
    for (const JournalEntry &entry : entries) {
        if (entry.sha256.isEmpty()) {
            qDebug() << "无法读取暂存文件" << entry.staged;
            return entry.target;
        }
    }

    // The staged files and their names are on the disk before the journal
    // refers to them: flushed together here, not one by one as they came.
    removeBackups(app);
    QStringList stagedPaths;
    for (const JournalEntry &entry : entries)
        stagedPaths << app.filePath(entry.staged);
    if (!syncFiles(stagedPaths)) {
        const QString failed = failedAt(entries.first().target, outOfSpace);
        qDebug() << "无法将暂存文件写入磁盘";
        return failed;
    }
    syncFoldersOf(app, entries, &JournalEntry::staged);
    const InstallJournal journal(appFolder);
    if (!entries.isEmpty() && !journal.write(entries)) {
        const QString failed = failedAt(entries.first().target, outOfSpace);
        qDebug() << "无法写入安装日志";
        return failed;
    }
    const QString failed = applyStaged(app, entries, false, outOfSpace);
    if (!failed.isEmpty()) {
        qDebug() << "无法安装文件" << failed;
        undo(app, journal, entries);
        return failed;
    }
    complete(app, journal, entries);
    return QString();
}

bool finishInterruptedInstallation(const QString &appFolder)
{
    const QDir app(appFolder);
    const InstallJournal journal(appFolder);
    // A journal cut off while it was written. Parts of files whose transfer
    // was cut off stay: the next fetch continues them, and a completed run
    // removes what it did not use.
    QFile::remove(journal.path() + QStringLiteral(".new"));
    if (!journal.exists()) {
        removeBackups(app);
        return false;
    }
    QList<JournalEntry> entries;
    if (!journal.read(entries)) {
        qDebug() << "无法读取安装日志" << journal.path();
        return false;
    }
    bool everyNewFileThere = true;
    for (const JournalEntry &entry : entries)
        everyNewFileThere = everyNewFileThere && newFileThere(app, entry);
    if (everyNewFileThere && applyStaged(app, entries, CanReplaceRunningProgram).isEmpty()) {
        qDebug() << "完成中断的安装";
        ::complete(app, journal, entries);
        return true;
    }
    qDebug() << "撤销中断的安装";
    undo(app, journal, entries);
    return false;
}
