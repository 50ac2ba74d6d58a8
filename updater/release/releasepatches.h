#pragma once

#include "manifest.h"
#include "releasefolder.h"

#include <QList>
#include <QString>
#include <QStringList>

// Makes the patches of one file of a release: for every earlier release
// folder whose namesake of the file differs from it, a patch from that copy
// (binarypatch.h), written beside the file in the release folder under its
// patch name (patchname.h). A patch larger than half of its file is not
// kept, and an earlier copy met twice (the same hash in two folders) is
// patched from once. Returns what the manifest lists for the patches kept.
QList<ManifestPatch> makeReleasePatches(const QString &releaseFolder, const ReleaseFile &file, const QStringList &previousFolders);
