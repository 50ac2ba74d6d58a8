#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// File operations that a power cut or a killed process cannot leave half
// done: a name always holds a whole file, and what was written is on the
// disk before a step that depends on it.

// Writes what the system still holds of the file at path to the disk.
bool syncFile(const QString &path);

// The same for a file open in file (one without a name, too).
bool syncFile(QFileDevice &file);

// Writes the files at paths to the disk, all before this returns, several
// at once: a file system commits flushes that wait together in one go
// (one journal commit, one cache flush of the disk), where flushes one
// after another wait for one commit each. Files written through a
// WrittenBackFile are mostly there already.
bool syncFiles(const QStringList &paths);

// A file that hands what is written to it on to the disk as it grows, every
// few MiB, without waiting for the disk: the sync at the end of a large
// transfer then waits for little. Where the system has no such call, a
// plain file.
class WrittenBackFile : public QFile
{
public:
    explicit WrittenBackFile(const QString &path) : QFile(path) { }

    // Hands everything written so far on to the system and the disk; false
    // when the system refused the data.
    bool handOver();
    // Whether a write or a hand-over failed because the volume is full.
    bool isOutOfSpace() const { return outOfSpace; }

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 sinceWriteback = 0;
    bool outOfSpace = false;
};

// Writes the folder's entries (renames, links, removals in it) to the disk.
// Does nothing where the system keeps them with the files (Windows).
bool syncFolder(const QString &path);

// The same for several folders, at once as syncFiles() does.
bool syncFolders(const QStringList &paths);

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
