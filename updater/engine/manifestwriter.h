#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// Writes the manifest of a release folder: every file in it (hidden files
// included; not files below hidden folders, not links to files) with its
// size, sorted by name, under the one release label every release carries.
class ManifestWriter
{
public:
    // The folder starts as the working folder.
    ManifestWriter();

    // Made absolute and ending in "/".
    void setReleaseFolder(const QString &folder);
    QString releaseFolder() const { return releaseFolderPath; }

    // False when fileName cannot be written; why is logged.
    bool writeFile(const QString &fileName) const;

private:
    QList<QFileInfo> collectFiles(const QString &path) const;

    QString releaseFolderPath;
};
