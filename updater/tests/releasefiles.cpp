/*
 * Reads a folder into a map from relative path to contents, and sums up how such a map differs
 * from two known releases. The text from describe() is meant for failure messages.
 */
#include "releasefiles.h"

#include "selfreplacescript.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

Files filesBelow(const QString &folder, bool withCache)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        // Names are relative to folder, so only the cache/ at its top is left out; "sub/cache/x"
        // would still be listed.
        if ((withCache || !name.startsWith(QStringLiteral("cache/"))) && name != SelfReplaceScriptName) {
            QFile file(path);
            // An unreadable file keeps its entry with a marker, so describe() does not call it
            // missing.
            files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return files;
}

QString describe(const Files &files, const Release &release)
{
    int old = 0, fresh = 0, other = 0;
    QStringList torn;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const bool isOld = release.oldFiles.value(file.key()) == file.value();
        const bool isNew = release.newFiles.value(file.key()) == file.value();
        // A file identical in both releases adds to none of the three counts, only to the total.
        old += isOld && !isNew;
        fresh += isNew && !isOld;
        other += !isOld && !isNew;
        if (!isOld && !isNew)
            torn << file.key();
        else if (isOld && !isNew)
            torn << "old " + file.key();
    }
    for (auto file = release.oldFiles.cbegin(); file != release.oldFiles.cend(); ++file) {
        if (!files.contains(file.key()))
            torn << "missing " + file.key();
    }
    return QStringLiteral("%1 old, %2 new, %3 neither, %4 files; %5").arg(old).arg(fresh).arg(other).arg(files.size()).arg(torn.join(", "));
}
