#pragma once

#include "manifest.h"

#include <QList>
#include <QString>

// The comparison of a release with the application folder appFolder: every
// listed file that is missing there, has another length, has another
// SHA-256 than the one listed, or (the main program) carries an older
// product version than the release (compared as numbers where both are
// dotted numbers), once per name with its last row, in ascending name
// order. Names that could address a file outside the application folder
// are refused and logged.
QList<ManifestFile> filesToFetch(const Manifest &manifest, const QString &appFolder);
