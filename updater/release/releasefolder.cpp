/*
 * Walks a release folder with a stack of pending directories and turns what it finds into a
 * listing. Each directory is judged by its canonical path before it is read, while names stay
 * relative to the folder as given. A regular file is hashed on the spot and joins a map sorted by
 * name, or is noted as skipped when no hash comes back.
 */
#include "releasefolder.h"

#include "filehash.h"
#include "patchname.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {

bool isInside(const QString &path, const QString &root)
{
    // The added slash closes the prefix: with root /srv/rel, /srv/rel/lib passes and /srv/rel-old
    // does not. The root / already ends in one.
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

ReleaseListing listReleaseFolder(const QString &folder, const QStringList &excluded)
{
    ReleaseListing listing;
    const QDir rootDir(folder);
    const QString root = rootDir.canonicalPath();
    QSet<QString> excludedPaths;
    for (const QString &path : excluded)
        excludedPaths.insert(QFileInfo(path).absoluteFilePath());

    QMap<QString, ReleaseFile> byName;
    QSet<QString> walked;
    QStringList pending = {rootDir.absolutePath()};
    while (!pending.isEmpty()) {
        const QDir current(pending.takeLast());
        const QString real = current.canonicalPath();
        // canonicalPath() is empty for a directory that does not exist, so one removed during the
        // walk is passed over.
        if (real.isEmpty() || !isInside(real, root) || walked.contains(real))
            continue;
        walked.insert(real);

        const QFileInfoList entries = current.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString name = rootDir.relativeFilePath(entry.absoluteFilePath());
            if (entry.isSymLink()) {
                listing.skipped << name;
            } else if (entry.isDir()) {
                if (!entry.isHidden())
                    pending << entry.absoluteFilePath();
            } else if (entry.isFile() && !excludedPaths.contains(entry.absoluteFilePath()) && !isPatchFileName(name)) {
                ReleaseFile file;
                file.name = name;
                // Size and hash from one read of the file.
                file.sha256 = fileSha256(entry.absoluteFilePath(), &file.size);
                if (!file.sha256.isEmpty()) {
                    byName.insert(name, file);
                } else {
                    listing.skipped << name;
                    // A skipped link leaves complete true; a file without a hash clears it.
                    listing.complete = false;
                }
            }
        }
    }
    listing.files = byName.values();
    return listing;
}
