#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The files a release folder publishes, as the manifest lists them.
struct ReleaseFile
{
    QString name; // relative to the release folder, "/" between levels
    qint64 size = 0;
    QString sha256; // lower-case hex
};

struct ReleaseListing
{
    QList<ReleaseFile> files; // sorted by name (UTF-16 code units)
    QStringList skipped; // links and unreadable files, relative, for the publisher
    bool complete = true; // false when a file could not be read
};

// Lists every file below folder: hidden files included, nothing below a
// hidden folder, and no symbolic link (to a file or a folder) followed, so
// that a link can neither pull files from outside the release nor make a
// cycle. A folder whose real location lies outside the release (a Windows
// junction, a bind mount) or was already walked is skipped too. Files named
// in excluded (absolute paths, such as the manifest being written) are left
// out, and so are patches (patchname.h). Each file is hashed while it is read; its size is the bytes read.
ReleaseListing listReleaseFolder(const QString &folder, const QStringList &excluded = {});
