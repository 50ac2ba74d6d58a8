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
#include <QTemporaryFile>

namespace {

const QString BackupFolder = QStringLiteral("cache/backup/");

// One target changed by this run, and how to undo it.
struct Change
{
    QString target;
    QString backup;             // where the old target waits; empty when there was none
    bool installed = false;     // the new file is in place
    QStringList createdFolders; // folders made for the target, innermost last
};

// The folders from path's parent down that do not exist yet, outermost first.
QStringList missingFolders(const QString &path)
{
    QStringList missing;
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.exists();
         folder = QFileInfo(folder.absolutePath()))
        missing.prepend(folder.absoluteFilePath());
    return missing;
}

// Copies source to a hidden temporary file in target's folder; its name, or
// empty when it could not be written completely.
QString copyBeside(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return QString();
    const QFileInfo info(target);
    QTemporaryFile output(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!output.open())
        return QString();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = input.read(buffer.data(), buffer.size());
        if (got < 0)
            return QString();
        if (got == 0)
            break;
        if (output.write(buffer.constData(), got) != got)
            return QString();
    }
    if (!output.flush() || !output.setPermissions(input.permissions()))
        return QString();
    output.setAutoRemove(false);
    return output.fileName();
}

// Replaces target with the staged copy source, recording what it changed.
bool installOne(const QString &source, const QString &target, const QString &backup, QList<Change> &changes)
{
    const QFileInfo existing(target);
    if (existing.exists() && (!existing.isFile() || !(existing.permissions() & QFileDevice::WriteOwner)))
        return false;
    Change change;
    change.target = target;
    change.createdFolders = missingFolders(target);
    if (!QDir().mkpath(existing.absolutePath()))
        return false;
    changes << change; // from here on, undoing it removes the folders made
    const QString written = copyBeside(source, target);
    if (written.isEmpty())
        return false;
    if (existing.exists()) {
        QDir().mkpath(QFileInfo(backup).absolutePath());
        QFile::remove(backup);
        if (!QFile::rename(target, backup)) {
            QFile::remove(written);
            return false;
        }
        changes.last().backup = backup;
    }
    if (!QFile::rename(written, target)) {
        QFile::remove(written);
        return false;
    }
    changes.last().installed = true;
    return true;
}

void undo(const QList<Change> &changes)
{
    for (auto change = changes.crbegin(); change != changes.crend(); ++change) {
        if (change->installed)
            QFile::remove(change->target);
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
        if (!installOne(app.filePath(StagingFolder + name), app.filePath(name), app.filePath(BackupFolder + name),
                        changes)) {
            qDebug() << "无法安装文件" << name;
            undo(changes);
            return name;
        }
    }

    for (const QString &name : names)
        QFile::remove(app.filePath(StagingFolder + name));
    emptyFolder(app.filePath(BackupFolder), true);
    const QFileInfoList oldCopies = app.entryInfoList(QStringList(OldMainProgramPattern));
    for (const QFileInfo &old : oldCopies) {
        qDebug() << "删除旧程序" << old.absoluteFilePath();
        QFile::remove(old.absoluteFilePath());
    }
    return QString();
}
