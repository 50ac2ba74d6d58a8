/*
 * Walks a release folder and describes each regular file by its relative name, size and SHA-256.
 * Folders wait on a stack instead of being handled by recursion, and each is entered at most once,
 * by its canonical path. Symbolic links are only reported as skipped; a file that cannot be read
 * is reported too and also marks the listing incomplete.
 */
#include "releasefolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {

// Size and SHA-256 from one read of the file; nothing when it cannot be read.
bool hashFile(const QString &path, ReleaseFile &file)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Blocks of 1 MiB (1 << 20 = 1048576 bytes) keep memory use the same for a file of any length,
    // and keep each count within int for addData().
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 read = input.read(buffer.data(), buffer.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        hash.addData(buffer.constData(), int(read));
        total += read;
    }
    // The size is the count of bytes hashed, not the folder's entry, so both values describe the
    // same content even if the file changes meanwhile.
    file.size = total;
    file.sha256 = QString::fromLatin1(hash.result().toHex());
    return true;
}

bool isInside(const QString &path, const QString &root)
{
    // The added slash keeps "/rel2/a" from counting as inside "/rel"; a root that already ends in
    // one, such as "/", gets no second.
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
        // The canonical path is empty for a folder that no longer exists. Comparing resolved paths
        // also stops the walk from leaving the root or going round in circles.
        if (real.isEmpty() || !isInside(real, root) || walked.contains(real))
            continue;
        walked.insert(real);

        const QFileInfoList entries = current.entryInfoList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString name = rootDir.relativeFilePath(entry.absoluteFilePath());
            // Asked first, because isDir() and isFile() answer for a link's target.
            if (entry.isSymLink()) {
                listing.skipped << name;
            } else if (entry.isDir()) {
                // A hidden folder is passed over without being reported, while hidden files are
                // listed.
                if (!entry.isHidden())
                    pending << entry.absoluteFilePath();
            } else if (entry.isFile() && !excludedPaths.contains(entry.absoluteFilePath())) {
                ReleaseFile file;
                file.name = name;
                if (hashFile(entry.absoluteFilePath(), file)) {
                    byName.insert(name, file);
                } else {
                    listing.skipped << name;
                    listing.complete = false;
                }
            }
        }
    }
    listing.files = byName.values();
    return listing;
}
