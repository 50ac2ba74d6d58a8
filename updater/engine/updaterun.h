#pragma once

#include "fetcher.h"
#include "filesinuse.h"
#include "manifest.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class StagedFile;

// One whole update, run once: fetch the manifest from the update location
// and, when the application folder holds the publisher's public key
// (config/update-key.pub), its minisign signature, which must verify;
// compare the release with the application folder; fetch every missing or
// changed file into the staging folder (the updater's own program into the
// cache folder), each checked against its listed size and SHA-256; install
// the staged files over the application folder, all or nothing; then write
// the self-replacement script when a new updater waits. Every path is inside
// the application folder, whatever the working folder.
//
// A file is fetched again after every incomplete or mismatching attempt;
// three stalls of one file, ten attempts, or a cancel end the run with
// nothing installed. A transfer that was cut off continues from what is
// staged, in the same run and in the next one (a file listed without a
// SHA-256 only while the server names the validator it named for the
// staged bytes; else it is fetched whole); a file that arrives complete
// but does not match is fetched whole again. Staged files that match their
// listed hash are not fetched again, so a run that failed is resumed by the
// next.
//
// Before the first transfer, the free space of the application folder's
// volume is compared with what the update will take (spaceNeeded()); a
// volume without that much room ends the run at once. A write that fails
// for lack of space ends it too, without fetching again; the staged parts
// stay for the next run, and nothing is installed.
//
// Where the manifest lists a patch from the application folder's copy of a
// file (matched by its SHA-256), the patch is fetched instead, checked
// against its listed hash, applied while staging and the result checked
// against the file's hash; on any failure the whole file is fetched, and
// only the log tells.
class UpdateRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Installed, // files were staged and installed, or an installation cut off was finished at this start
        NothingToUpdate, // every listed file is up to date
        TimedOut, // a file kept stalling or never arrived complete and intact
        Cancelled, // cancelled through the fetcher
        CertificateRefused, // the server's certificate could not be verified
        ProxyRefused, // the proxy refused the connection or the account
        ServerUnreachable, // no answer, or no connection, for the manifest
        LoginRefused, // the server refused the user name or password
        ManifestMissing, // the server has no manifest at the update location
        ManifestUnreadable, // the manifest is not a readable manifest
        SignatureRefused, // a key is installed and the signature is missing, malformed or wrong
        StagingFailed, // a fetched file could not be written (failedFile())
        InstallationFailed, // a staged file could not be installed (failedFile()); all undone
        DiskFull, // the volume has no room for the update (spaceNeeded()); nothing installed
        FilesInUseCancelled, // files to replace were in use and the user cancelled; nothing installed, staged kept
    };
    // Asked before the first replacement while files to replace are in use
    // (filesinuse.h): true to look again, false to end the run.
    using FilesInUseQuestion = std::function<bool(const QList<FileInUse> &)>;

    // Extra CA certificates for https://, installed with the suite; relative
    // to the application folder, like the key below.
    static const QString ExtraCaCertificatesFile;
    // The publisher's minisign public key, relative to the application folder.
    static const QString UpdateKeyFile;

    explicit UpdateRun(QObject *parent = nullptr);

    // The address below which the manifest and the files are fetched, ending in "/".
    void setUpdateLocation(const QString &location);
    // The absolute folder the update compares, stages in and installs into.
    void setApplicationFolder(const QString &folder);
    // An installation cut off earlier was finished at this start
    // (finishInterruptedInstallation): a run that then finds the release in
    // place has installed it.
    void setInstalledAtStart(bool installed) { installedAtStart = installed; }

    Fetcher &fetcher() { return transfers; }
    // Without a question, files in use make the installation fail (and be
    // undone) as any file that cannot be replaced does.
    void setFilesInUseQuestion(FilesInUseQuestion question) { askAboutFilesInUse = std::move(question); }

    Outcome run();

    // The manifest name of the file a StagingFailed or InstallationFailed run stopped at.
    QString failedFile() const { return failedName; }
    // The bytes the update takes on the volume beyond what it holds already:
    // the files still to be staged, and backups where the volume cannot keep
    // them as second names. Known once the release has been compared.
    qint64 spaceNeeded() const { return neededBytes; }

signals:
    // A file's transfer begins: position of count, its file name (without
    // folders) and the size to be fetched (its patch's size while a patch is
    // fetched; when that fails, the file's transfer begins again).
    void fileStarted(int position, int count, const QString &fileName, qint64 size);

private:
    enum class FileResult { Staged, Unwritable, OutOfSpace, TimedOut, Cancelled, CertificateRefused, ProxyRefused };

    QUrl addressOf(const QString &name) const;
    QString appPath(const QString &relative) const;
    void trustExtraCaCertificates();
    Outcome fetchManifest(QByteArray &manifest);
    bool signatureAccepted(const QByteArray &manifest);
    QString destinationOf(const ManifestFile &file) const;
    FileResult fetchFile(const ManifestFile &file, int position, int count);
    const ManifestPatch *patchForLocalCopy(const ManifestFile &file) const;
    std::optional<FileResult> fetchPatched(const ManifestFile &file, const ManifestPatch &patch, const QString &destination);
    FileResult fetchWhole(const ManifestFile &file, const QString &destination);
    static FileResult committed(StagedFile &staged, bool executable);
    qint64 spaceFor(const QList<ManifestFile> &files) const;
    void removeLeftParts() const;

    Fetcher transfers;
    QHash<QString, QString> localSha256s; // of the application folder's copies hashed so far, by name
    QString location;
    QString applicationFolder;
    QString failedName;
    qint64 neededBytes = 0;
    bool installedAtStart = false;
    FilesInUseQuestion askAboutFilesInUse;
};
