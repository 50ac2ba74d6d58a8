#pragma once

#include <QString>

// Writes the manifest of a release folder: every file in it with its size
// and SHA-256, sorted by name, under the one release label every release
// carries (what is listed: releasefolder.h).
class ManifestWriter
{
public:
    // The folder starts as the working folder.
    ManifestWriter();

    // Made absolute and ending in "/".
    void setReleaseFolder(const QString &folder);
    QString releaseFolder() const { return releaseFolderPath; }

    // False when fileName cannot be written or a file of the release cannot
    // be read; why is logged.
    bool writeFile(const QString &fileName) const;

private:
    QString releaseFolderPath;
};
