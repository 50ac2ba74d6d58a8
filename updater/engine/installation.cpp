// Installing staged files over the application folder, all or nothing.

#include "installation.h"

#include "folders.h"
#include "programnames.h"
#include "updatepaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

const QString BackupFolder = QStringLiteral("cache/backup/");

// One target changed by this run, and how to undo it.
struct Change
{
    QString target;
    QString source; // the staged copy
    QString backup; // where the old target waits; empty when there was none
    bool installed = false; // the new file is in place
    QStringList createdFolders; // folders made for the target, innermost last
};

// The folders from path's parent down that do not exist yet, outermost first.
QStringList missingFolders(const QString &path)
{
    QStringList missing;
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.exists(); folder = QFileInfo(folder.absolutePath()))
        missing.prepend(folder.absoluteFilePath());
    return missing;
}

// Moves the staged copy source over target, recording what it changed. The
// staging folder lies inside the application folder, so each step is a
// rename: a target is either the old file or the whole new one.
bool installOne(const QString &source, const QString &target, const QString &backup, QList<Change> &changes)
{
    const QFileInfo existing(target);
    const bool replaces = existing.exists();
    if (replaces && (!existing.isFile() || !(existing.permissions() & QFileDevice::WriteOwner)))
        return false;
    Change change;
    change.target = target;
    change.source = source;
    change.createdFolders = missingFolders(target);
    if (!change.createdFolders.isEmpty() && !QDir().mkpath(existing.absolutePath()))
        return false;
    changes << change; // from here on, undoing it removes the folders made
    if (replaces) {
        QDir().mkpath(QFileInfo(backup).absolutePath());
        QFile::remove(backup);
        if (!QFile::rename(target, backup))
            return false;
        changes.last().backup = backup;
    }
    if (!QFile::rename(source, target))
        return false;
    changes.last().installed = true;
    return true;
}

// Puts every change back, the last first: new files return to staging, old
// ones to their place, folders made for them go.
void undo(const QList<Change> &changes)
{
    for (auto change = changes.crbegin(); change != changes.crend(); ++change) {
        if (change->installed && !QFile::rename(change->target, change->source))
            qDebug() << "无法放回暂存文件" << change->source;
        if (!change->backup.isEmpty() && !QFile::rename(change->backup, change->target))
            qDebug() << "无法恢复文件" << change->target;
        for (auto folder = change->createdFolders.crbegin(); folder != change->createdFolders.crend(); ++folder)
            QDir().rmdir(*folder);
    }
}

} // namespace

QString installStaged(const QString &appFolder, const QStringList &names)
{
    const QDir app(appFolder);
    QList<Change> changes;
    for (const QString &name : names) {
        if (!installOne(app.filePath(StagingFolder + name), app.filePath(name), app.filePath(BackupFolder + name), changes)) {
            qDebug() << "无法安装文件" << name;
            undo(changes);
            return name;
        }
    }

    emptyFolder(app.filePath(BackupFolder), true);
    const QFileInfoList oldCopies = app.entryInfoList(QStringList(OldMainProgramPattern));
    for (const QFileInfo &old : oldCopies) {
        qDebug() << "删除旧程序" << old.absoluteFilePath();
        QFile::remove(old.absoluteFilePath());
    }
    return QString();
}
