// The installation journal: one line per file, fields separated by tabs and
// percent-encoded, under a first line that names the format.

#include "installjournal.h"

#include "durablefiles.h"
#include "manifestname.h"
#include "updatepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QByteArray FormatLine = QByteArrayLiteral("download install journal 1");
const int FieldCount = 6;
const char Existed = 'e';
const char Deferred = 'd';

// Percent-encoding turns a tab into %09 and a newline into %0A, so neither separator can occur
// inside a path field.
QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

QString decoded(const QByteArray &field)
{
    return QUrl::fromPercentEncoding(field);
}

} // namespace

InstallJournal::InstallJournal(const QString &appFolder) : appFolder(appFolder) { }

QString InstallJournal::path() const
{
    return QDir(appFolder).filePath(InstallJournalName);
}

bool InstallJournal::exists() const
{
    return QFileInfo::exists(path());
}

bool InstallJournal::write(const QList<JournalEntry> &entries) const
{
    QByteArray text = FormatLine + '\n';
    for (const JournalEntry &entry : entries) {
        // The leading dash keeps this field from being empty and is what read() checks for; a file
        // with both flags set gives "-ed".
        QByteArray flags = "-";
        if (entry.existed)
            flags += Existed;
        if (entry.deferred)
            flags += Deferred;
        text += flags + '\t' + encoded(entry.target) + '\t' + encoded(entry.staged) + '\t' + encoded(entry.backup) + '\t'
            + entry.sha256.toLatin1() + '\t' + encoded(entry.createdFolder) + '\n';
    }
    // The journal's folder may not exist yet, so it is made before the write.
    return QDir().mkpath(QFileInfo(path()).absolutePath()) && writeFileDurably(path(), text);
}

bool InstallJournal::read(QList<JournalEntry> &entries) const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The text ends in a newline, so splitting it leaves an empty last piece; a last line cut
    // short leaves a non-empty one and is refused.
    if (lines.size() < 2 || lines.first() != FormatLine || !lines.last().isEmpty())
        return false;
    // From here on a false return can leave the earlier entries in the list, so callers use it
    // only on true.
    entries.clear();
    for (int index = 1; index + 1 < lines.size(); ++index) {
        const QList<QByteArray> fields = lines.at(index).split('\t');
        // split() keeps empty parts, so a line with no created folder still counts six fields.
        if (fields.size() != FieldCount || !fields.at(0).startsWith('-'))
            return false;
        JournalEntry entry;
        entry.existed = fields.at(0).contains(Existed);
        entry.deferred = fields.at(0).contains(Deferred);
        entry.target = decoded(fields.at(1));
        entry.staged = decoded(fields.at(2));
        entry.backup = decoded(fields.at(3));
        entry.sha256 = QString::fromLatin1(fields.at(4));
        entry.createdFolder = decoded(fields.at(5));
        // Only names inside the application folder are acted on.
        for (const QString &name : {entry.target, entry.staged, entry.backup}) {
            // Checked after decoding, so that an encoded separator or ".." is judged as the path
            // it becomes.
            if (name.isEmpty() || !isSafeManifestName(name))
                return false;
        }
        if (!entry.createdFolder.isEmpty() && !isSafeManifestName(entry.createdFolder))
            return false;
        entries << entry;
    }
    return true;
}

bool InstallJournal::remove() const
{
    // A journal already gone counts as removed, and the folder is still synced; a failed removal
    // skips the sync.
    return (QFile::remove(path()) || !exists()) && syncFolder(QFileInfo(path()).absolutePath());
}
