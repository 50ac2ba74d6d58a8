// The patches a release publishes for one of its files.

#include "releasepatches.h"

#include "binarypatch.h"
#include "filehash.h"
#include "patchname.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

QList<ManifestPatch> makeReleasePatches(const QString &releaseFolder, const ReleaseFile &file, const QStringList &previousFolders)
{
    QList<ManifestPatch> patches;
    QSet<QString> sources {file.sha256};
    for (const QString &folder : previousFolders) {
        const QString sourcePath = QDir(folder).filePath(file.name);
        const QFileInfo source(sourcePath);
        // Like the release itself, earlier releases are read without following links.
        if (!source.isFile() || source.isSymLink())
            continue;
        const QString sourceSha256 = fileSha256(sourcePath);
        if (sourceSha256.isEmpty() || sources.contains(sourceSha256))
            continue;
        sources.insert(sourceSha256);

        ManifestPatch patch;
        patch.sourceSha256 = sourceSha256;
        patch.name = patchFileName(file.name, sourceSha256);
        const QString patchPath = QDir(releaseFolder).filePath(patch.name);
        QString why;
        if (!makeBinaryPatch(sourcePath, QDir(releaseFolder).filePath(file.name), patchPath, file.size / 2, &why)) {
            qDebug() << "no patch for" << file.name << "from" << sourcePath << why;
            QFile::remove(patchPath); // one left by an earlier run would no longer be listed
            continue;
        }
        patch.sha256 = fileSha256(patchPath, &patch.size);
        qDebug() << "patch" << patch.name << patch.size;
        patches << patch;
    }
    return patches;
}
