#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

// File operations that a power cut or a killed process cannot leave half
// done: a name always holds a whole file, and what was written is on the
// disk before a step that depends on it.

// Writes what the system still holds of the file at path to the disk.
bool syncFile(const QString &path);

// The same for a file open in file (one without a name, too).
bool syncFile(QFileDevice &file);

// Writes the files at paths to the disk, all before this returns. Where the
// system can, one flush of each volume they lie on: much cheaper than a
// flush per file for a release of many small files.
bool syncFiles(const QStringList &paths);

// Writes the folder's entries (renames, links, removals in it) to the disk.
// Does nothing where the system keeps them with the files (Windows).
bool syncFolder(const QString &path);

// Renames from over to in one step: to names its old file or the new one,
// never nothing. Both lie on the same volume.
bool replaceFile(const QString &from, const QString &to);

// Gives the file at existing a second name, keep (replaced if there),
// without touching existing: a hard link where the volume has them,
// otherwise a copy that reaches its name whole.
bool keepSecondName(const QString &existing, const QString &keep);

// Writes bytes to path whole: a temporary file beside it, synced, then
// renamed over it, and the folder synced.
bool writeFileDurably(const QString &path, const QByteArray &bytes);
