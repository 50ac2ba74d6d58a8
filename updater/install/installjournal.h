#pragma once

#include <QList>
#include <QString>

// What an installation is about to change, written to the disk before its
// first change, so that the next start can finish or undo an installation
// that was cut off. Paths are relative to the application folder.
struct JournalEntry
{
    QString target; // the installed file
    QString staged; // where the new file waits until it is renamed over target
    QString backup; // the second name of the old target, made before the rename
    QString sha256; // of the new file
    QString createdFolder; // the outermost folder made for target; empty when none was needed
    bool existed = false; // target was there before the installation
    bool deferred = false; // the updater's own program, replaced once the updater has ended
};

// The journal of the application folder appFolder: cache/install.journal.
class InstallJournal
{
public:
    explicit InstallJournal(const QString &appFolder);

    QString path() const;
    bool exists() const;

    // Replaces the journal with entries, whole and on the disk.
    bool write(const QList<JournalEntry> &entries) const;
    // The entries, or false when the journal cannot be read or is not one.
    bool read(QList<JournalEntry> &entries) const;
    // Removes the journal, for good on the disk.
    bool remove() const;

private:
    QString appFolder;
};
