/*
 * Builds folder trees from lists of one-line entries and reads them back in the same notation, so
 * a test can check a whole tree with one list comparison. Links are the exception to the round
 * trip: they are written with the target as given but read back with Qt's absolute target. The
 * file lock works through the Linux immutable attribute and is undone by the destructor.
 */
#include "foldertree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

void makeTree(const QString &root, const QStringList &entries)
{
    // An empty list still leaves an existing, empty root.
    QDir().mkpath(root);
    const QDir dir(root);
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            dir.mkpath(entry);
        } else if (entry.contains(QLatin1Char('@'))) {
            const int at = entry.indexOf(QLatin1Char('@'));
            QFile::link(entry.mid(at + 1), dir.filePath(entry.left(at)));
        } else {
            // Splits at the first equals sign, so a=b=c is a file a holding b=c. Its folder must
            // be listed earlier, as a file that cannot be opened is skipped silently.
            const int equals = entry.indexOf(QLatin1Char('='));
            QFile file(dir.filePath(entry.left(equals)));
            if (file.open(QIODevice::WriteOnly))
                file.write(entry.mid(equals + 1).toUtf8());
        }
    }
}

QStringList treeOf(const QString &root)
{
    const QDir dir(root);
    if (!dir.exists())
        return {QStringLiteral("<missing>")};
    QStringList entries;
    // Links are listed but not entered, since FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = dir.relativeFilePath(path);
        // Tested before isDir(), which would follow a link to a folder.
        if (info.isSymLink()) {
            entries << relative + QLatin1Char('@') + info.symLinkTarget();
        } else if (info.isDir()) {
            entries << relative + QLatin1Char('/');
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            entries << relative + QLatin1Char('=') + QString::fromUtf8(file.readAll());
        }
    }
    entries.sort();
    return entries;
}

UnremovableFile::UnremovableFile(const QString &path) : path(path)
{
    locked = setImmutable(true);
}

UnremovableFile::~UnremovableFile()
{
    if (locked)
        setImmutable(false);
}

bool UnremovableFile::setImmutable(bool on) const
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
