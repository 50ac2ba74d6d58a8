#pragma once

#include "manifest.h"

#include <QList>
#include <QString>
#include <QStringList>

// A file of the application folder that another program holds so that it
// cannot be replaced now, and the programs holding it where the system can
// tell (empty when it cannot).
struct FileInUse
{
    QString name; // as listed in the manifest
    QStringList programs;
};

// The files among files (their targets in appFolder) that cannot be
// replaced now: on Windows a running program, a loaded DLL, a file another
// program holds open without sharing it, named through the Restart Manager.
// The updater's own program is left out: the self-replacement script
// replaces it once the updater has ended. Elsewhere a file in use can be
// replaced by a rename: none.
QList<FileInUse> filesInUse(const QString &appFolder, const QList<ManifestFile> &files);
