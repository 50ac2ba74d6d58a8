#pragma once

#include <QString>
#include <QStringList>

// Writes the manifest of a release folder: every file in it with its size
// and SHA-256, sorted by name, under the one release label every release
// carries (what is listed: releasefolder.h). With earlier release folders
// given, each changed file also lists the patches that make it from its
// earlier copies, written beside it (releasepatches.h).
class ManifestWriter
{
public:
    // The folder starts as the working folder.
    ManifestWriter();

    // Made absolute and ending in "/".
    void setReleaseFolder(const QString &folder);
    QString releaseFolder() const { return releaseFolderPath; }
    void setPreviousFolders(const QStringList &folders) { previousFolders = folders; }

    // False when fileName cannot be written or a file of the release cannot
    // be read; why is logged.
    bool writeFile(const QString &fileName) const;

private:
    QString releaseFolderPath;
    QStringList previousFolders;
};
