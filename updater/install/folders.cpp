// Recursive folder copy and removal used to install a staged release.

#include "folders.h"

#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>

bool copyFolderOver(const QDir &fromDir, const QDir &toDir, bool coverFileIfExist)
{
    const QDir sourceDir = fromDir;
    QDir targetDir = toDir;

    if (!targetDir.exists()) {
        // One level only: the parent must already exist.
        if (!targetDir.mkdir(targetDir.absolutePath()))
            return false;
    }

    const QFileInfoList entries = sourceDir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;

        if (entry.isDir()) {
            if (!copyFolderOver(QDir(entry.filePath()), QDir(targetDir.filePath(entry.fileName())), coverFileIfExist))
                return false;
            continue;
        }

        const QString targetPath = targetDir.filePath(entry.fileName());
        if (coverFileIfExist && targetDir.exists(entry.fileName()))
            targetDir.remove(entry.fileName());
        // QFile::copy never overwrites: an entry still in the way fails it.
        if (!QFile::copy(entry.filePath(), targetPath))
            return false;
    }
    return true;
}

bool emptyFolder(const QString &path, bool removeDirPath)
{
    if (path.isEmpty())
        return false;

    QDir dir(path);
    if (!dir.exists())
        return true;

    dir.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        // A link is removed, never followed: emptying the folder it points to
        // would destroy files outside the tree.
        if (entry.isFile() || entry.isSymLink())
            entry.dir().remove(entry.fileName());
        else
            emptyFolder(entry.absoluteFilePath(), removeDirPath);
    }

    if (!removeDirPath)
        return true;
    // A subfolder's removal may already have taken this folder with it, on
    // its way upwards through emptied parents: that counts as removed too.
    dir.rmpath(dir.absolutePath());
    return !dir.exists();
}
