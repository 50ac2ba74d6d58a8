#pragma once

#include "manifest.h"

#include <QHash>
#include <QList>
#include <QString>

// The comparison of a release with the application folder appFolder: every
// listed file that is missing there, has another length, has another
// SHA-256 than the one listed, or (the main program) carries an older
// product version than the release (compared as numbers where both are
// dotted numbers), once per name with its last row, in ascending name
// order. Names that could address a file outside the application folder
// are refused and logged. The SHA-256s of the local copies it hashed go by
// name into localSha256s, when given, so that nobody hashes them again.
QList<ManifestFile> filesToFetch(const Manifest &manifest, const QString &appFolder, QHash<QString, QString> *localSha256s = nullptr);
