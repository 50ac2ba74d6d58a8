// Deciding which listed files an update fetches.

#include "updateplan.h"

#include "manifestname.h"
#include "productversion.h"
#include "programnames.h"

#include <QDebug>
#include <QFileInfo>
#include <QMap>

QList<ManifestFile> filesToFetch(const Manifest &manifest)
{
    const QString version = manifest.releaseVersion();
    if (manifest.hasReleaseRow)
        qDebug() << version;

    QMap<QString, ManifestFile> fetch;
    for (const ManifestFile &file : manifest.files) {
        if (!isSafeManifestName(file.name)) {
            qDebug() << "拒绝不安全的文件名" << file.name;
            continue;
        }
        const QFileInfo local(file.name);
        if (!local.exists() || local.size() != file.size) {
            fetch.insert(file.name, file);
        } else if (file.name == MainProgramName) {
            const QString localVersion = productVersion(MainProgramName);
            qDebug() << version << localVersion;
            // Compared as text, the local version taken through Latin-1.
            if (version > QString::fromLatin1(localVersion.toLatin1()))
                fetch.insert(file.name, file);
        }
    }
    return fetch.values();
}
