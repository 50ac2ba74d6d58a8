#pragma once

#include <QString>

class QFile;

// Binary patches that turn an earlier copy of a file into the current one:
// a Zstandard frame compressed with the earlier file as its reference
// ("patch from"), with a window long enough to reach back into all of it.
// Both sides read the earlier file and write the result through mappings, so
// a file of any size costs the process little memory of its own.

// Writes to patchPath a patch that turns source into target. Fails, leaving
// no file, when a file cannot be read or written or when the patch would be
// larger than sizeLimit bytes; why then says which.
bool makeBinaryPatch(const QString &sourcePath, const QString &targetPath, const QString &patchPath, qint64 sizeLimit, QString *why);

// Writes into output (open for reading and writing, and resized to
// targetSize) the file that patch turns source into. False when the patch
// does not apply or its result is not targetSize bytes long; why then says
// which. The caller still checks the result's hash.
bool applyBinaryPatch(QFile &source, QFile &patch, QFile &output, qint64 targetSize, QString *why);
