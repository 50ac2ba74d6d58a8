// Deciding which listed files an update fetches.

#include "updateplan.h"

#include "filehash.h"
#include "manifestname.h"
#include "productversion.h"
#include "programnames.h"
#include "versionorder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMap>

QList<ManifestFile> filesToFetch(const Manifest &manifest, const QString &appFolder, QHash<QString, QString> *localSha256s)
{
    const QString version = manifest.releaseVersion();
    if (manifest.hasReleaseRow)
        qDebug() << version;

    const QDir app(appFolder);
    QMap<QString, ManifestFile> fetch;
    for (const ManifestFile &file : manifest.files) {
        // Checked before the name is made into a path, so a refused name never reaches the disk.
        if (!isSafeManifestName(file.name)) {
            qDebug() << "拒绝不安全的文件名" << file.name;
            continue;
        }
        const QString path = app.filePath(file.name);
        const QFileInfo local(path);
        // The length is compared first because it costs no reading; only a copy of the listed size
        // is hashed.
        if (!local.exists() || local.size() != file.size) {
            fetch.insert(file.name, file);
            continue;
        }
        // Without a listed hash this stays empty and equals the empty file.sha256 below, so an
        // equal length alone counts as unchanged.
        const QString localSha256 = file.sha256.isEmpty() ? QString() : fileSha256(path);
        if (localSha256s && !localSha256.isEmpty())
            localSha256s->insert(file.name, localSha256);
        if (localSha256 != file.sha256) {
            qDebug() << "本地文件校验值不同" << file.name;
            fetch.insert(file.name, file);
        } else if (file.name == MainProgramName) {
            // Reached only when size and hash raise no difference. With release 2.2.9 and a local
            // 2.2.8, the program is still fetched.
            const QString localVersion = productVersion(path);
            qDebug() << version << localVersion;
            if (isNewerVersion(version, localVersion))
                fetch.insert(file.name, file);
        }
    }
    return fetch.values();
}
