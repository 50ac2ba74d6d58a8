#pragma once

#include "manifest.h"

#include <QList>

// The comparison of a release with the disk: every listed file that is
// missing in the working folder, has another length, or (the main program)
// carries an older product version than the release, once per name with the
// size of its last row, in ascending name order. Names that could address a
// file outside the application folder are refused and logged.
QList<ManifestFile> filesToFetch(const Manifest &manifest);
