// The whole update, from the manifest to the installation.

#include "updaterun.h"

#include "binarypatch.h"
#include "diskspace.h"
#include "filehash.h"
#include "hashingsink.h"
#include "installation.h"
#include "manifestname.h"
#include "manifestreader.h"
#include "minisign.h"
#include "programnames.h"
#include "selfreplacescript.h"
#include "stagedfile.h"
#include "updatepaths.h"
#include "updateplan.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// A transfer that keeps completing with the wrong length (a wrong listed size,
// a file missing on the server) never stalls; without a bound it would be
// fetched forever.
const int MaxAttemptsPerFile = 10;
// More stalls than this for one file end the run.
const int MaxStallsPerFile = 2;
// Far above any real manifest or signature; anything larger is refused
// without being held in memory.
const qint64 MaxManifestBytes = 64 * 1024 * 1024;
const qint64 MaxSignatureBytes = 64 * 1024;
// The signature minisign writes beside a file.
const QString SignatureSuffix = QStringLiteral(".minisig");
// A fetched patch is kept beside the staged file it makes, hidden and under
// a temporary name ending as parts do, so that one a killed run left is
// swept away with them.
const QString PatchTemplate = QStringLiteral(".XXXXXX.patch.part");

QString hiddenBeside(const QString &path, const QString &suffix)
{
    const QFileInfo file(path);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + suffix;
}

} // namespace

const QString UpdateRun::ExtraCaCertificatesFile = QStringLiteral("config/ca-certificates.pem");
const QString UpdateRun::UpdateKeyFile = QStringLiteral("config/update-key.pub");

UpdateRun::UpdateRun(QObject *parent) : QObject(parent) { }

void UpdateRun::setUpdateLocation(const QString &newLocation)
{
    location = newLocation;
}

void UpdateRun::setApplicationFolder(const QString &folder)
{
    applicationFolder = folder;
}

// The name is appended to the location's path as it is: "#", "?", "%" and
// spaces in a name stay part of the file's name.
QUrl UpdateRun::addressOf(const QString &name) const
{
    QUrl address(location, QUrl::TolerantMode);
    address.setPath(address.path(QUrl::FullyDecoded) + name, QUrl::DecodedMode);
    return address;
}

void UpdateRun::trustExtraCaCertificates()
{
    const QString path = appPath(ExtraCaCertificatesFile);
    if (!QFile::exists(path))
        return;
    QFile file(path);
    const QByteArray pem = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!pem.contains("-----BEGIN CERTIFICATE-----"))
        qDebug() << "没有可用的证书" << ExtraCaCertificatesFile;
    transfers.setExtraCaCertificates(pem);
}

QString UpdateRun::appPath(const QString &relative) const
{
    return QDir(applicationFolder).filePath(relative);
}

UpdateRun::Outcome UpdateRun::run()
{
    trustExtraCaCertificates();

    QByteArray manifestBytes;
    const Outcome fetched = fetchManifest(manifestBytes);
    if (fetched != Outcome::Installed)
        return fetched;
    if (!signatureAccepted(manifestBytes))
        return Outcome::SignatureRefused;
    ManifestReader reader;
    if (!reader.read(manifestBytes, QCoreApplication::translate("QtXML", "更新配置不是一个有效的数据"))) {
        qDebug() << "更新配置无法解析" << reader.errorString();
        return Outcome::ManifestUnreadable;
    }

    const QList<ManifestFile> fetchList = filesToFetch(Manifest::fromRows(reader.rows()), applicationFolder, &localSha256s);
    if (fetchList.isEmpty())
        return installedAtStart ? Outcome::Installed : Outcome::NothingToUpdate;
    neededBytes = spaceFor(fetchList);
    const qint64 free = freeSpaceAt(applicationFolder);
    if (free < neededBytes) {
        qDebug() << "磁盘空间不足"
                 << "需要" << neededBytes << "可用" << free;
        return Outcome::DiskFull;
    }
    QList<ManifestFile> staged;
    bool updaterStaged = false;
    for (int index = 0; index < fetchList.size(); ++index) {
        const ManifestFile &file = fetchList.at(index);
        const bool isUpdater = file.name == UpdaterProgramName;
        switch (fetchFile(file, index + 1, fetchList.size())) {
        case FileResult::Staged:
            staged << file;
            updaterStaged = updaterStaged || isUpdater;
            break;
        case FileResult::Unwritable:
            failedName = file.name;
            return Outcome::StagingFailed;
        case FileResult::OutOfSpace:
            failedName = file.name;
            return Outcome::DiskFull;
        case FileResult::TimedOut:
            return Outcome::TimedOut;
        case FileResult::Cancelled:
            return Outcome::Cancelled;
        case FileResult::CertificateRefused:
            return Outcome::CertificateRefused;
        case FileResult::ProxyRefused:
            return Outcome::ProxyRefused;
        }
    }

    if (askAboutFilesInUse) {
        for (QList<FileInUse> inUse; !(inUse = filesInUse(applicationFolder, staged)).isEmpty();) {
            if (!askAboutFilesInUse(inUse))
                return Outcome::FilesInUseCancelled;
        }
    }
    bool outOfSpace = false;
    failedName = installStaged(applicationFolder, staged, &outOfSpace);
    if (!failedName.isEmpty())
        return outOfSpace ? Outcome::DiskFull : Outcome::InstallationFailed;
    removeLeftParts();
    // Only now: a failed run must not leave a new updater over an old suite.
    // Without the script, the next start finishes the installation.
    if (updaterStaged && !writeSelfReplaceScript(applicationFolder, UpdaterProgramName))
        qDebug() << "无法写入替换脚本";
    return Outcome::Installed;
}

// What the files take on the volume beyond what is staged already (staged.h):
// the rest of each, and a copy of the file it replaces where backups cannot
// be second names.
qint64 UpdateRun::spaceFor(const QList<ManifestFile> &files) const
{
    const bool backupsAreFree = hasHardLinks(applicationFolder);
    qint64 needed = 0;
    for (const ManifestFile &file : files) {
        needed += file.size - StagedFile::heldBytes(destinationOf(file), file.size, file.sha256);
        if (!backupsAreFree)
            needed += QFileInfo(appPath(file.name)).size();
    }
    return needed;
}

// Parts that an earlier run left of files this release no longer lists as
// they were: nothing will continue them.
void UpdateRun::removeLeftParts() const
{
    for (const QString &folder : {StagingFolder, CacheFolder}) {
        const QDirIterator::IteratorFlags below = folder == StagingFolder ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags;
        QDirIterator parts(appPath(folder), {QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden, below);
        while (parts.hasNext())
            QFile::remove(parts.next());
    }
}

// The manifest's bytes; Installed stands for "fetched" here, anything else
// is why the run ends.
UpdateRun::Outcome UpdateRun::fetchManifest(QByteArray &manifest)
{
    QBuffer bytes(&manifest);
    bytes.open(QIODevice::WriteOnly);
    const FetchResult got = transfers.fetch(addressOf(ManifestName), bytes, MaxManifestBytes);
    if (got.outcome == FetchOutcome::Cancelled)
        return Outcome::Cancelled;
    if (got.certificateRefused)
        return Outcome::CertificateRefused;
    if (got.proxyRefused)
        return Outcome::ProxyRefused;
    if (got.outcome == FetchOutcome::Done)
        return Outcome::Installed;
    qDebug() << "无法下载更新配置" << got.reason;
    if (got.outcome == FetchOutcome::Stalled)
        return Outcome::ServerUnreachable;
    if (got.received > MaxManifestBytes)
        return Outcome::ManifestUnreadable;
    switch (got.error) {
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
        return Outcome::LoginRefused;
    case QNetworkReply::ContentNotFoundError:
        return Outcome::ManifestMissing;
    default:
        return Outcome::ServerUnreachable;
    }
}

// With a public key installed, the manifest counts only with a good
// signature from that key; without one, as before, with a warning.
bool UpdateRun::signatureAccepted(const QByteArray &manifest)
{
    QFile keyFile(appPath(UpdateKeyFile));
    if (!keyFile.exists()) {
        qDebug() << "警告：没有安装更新公钥，更新配置未经签名验证" << UpdateKeyFile;
        return true;
    }
    QString why;
    const std::optional<MinisignPublicKey> key
        = keyFile.open(QIODevice::ReadOnly) ? parseMinisignPublicKey(keyFile.read(MaxSignatureBytes), &why) : std::nullopt;
    if (!key) {
        qDebug() << "更新公钥不可用" << why;
        return false;
    }
    QByteArray signature;
    QBuffer bytes(&signature);
    bytes.open(QIODevice::WriteOnly);
    const FetchResult got = transfers.fetch(addressOf(ManifestName + SignatureSuffix), bytes, MaxSignatureBytes);
    if (got.outcome != FetchOutcome::Done) {
        qDebug() << "无法下载更新配置的签名" << got.reason;
        return false;
    }
    const MinisignVerdict verdict = verifyMinisignSignature(*key, manifest, signature);
    if (!verdict.isValid()) {
        qDebug() << "更新配置的签名无效" << verdict.reason;
        return false;
    }
    qDebug() << "更新配置的签名有效" << verdict.trustedComment;
    return true;
}

// Where a fetched file is staged: the updater's own program in the cache
// folder (the self-replacement script takes it from there), every other
// file in the staging folder.
QString UpdateRun::destinationOf(const ManifestFile &file) const
{
    return appPath((file.name == UpdaterProgramName ? CacheFolder : StagingFolder) + file.name);
}

UpdateRun::FileResult UpdateRun::fetchFile(const ManifestFile &file, int position, int count)
{
    const QString destination = destinationOf(file);
    const QString fileName = QFileInfo(destination).fileName();
    // A copy staged by an earlier run that matches the listed hash is used as it is.
    const QFileInfo earlier(destination);
    if (!file.sha256.isEmpty() && earlier.isFile() && earlier.size() == file.size && fileSha256(destination) == file.sha256) {
        emit fileStarted(position, count, fileName, file.size);
        qDebug() << "使用已暂存的文件" << file.name;
        return FileResult::Staged;
    }
    if (const ManifestPatch *patch = patchForLocalCopy(file)) {
        emit fileStarted(position, count, fileName, patch->size);
        if (const std::optional<FileResult> patched = fetchPatched(file, *patch, destination))
            return *patched;
    }
    emit fileStarted(position, count, fileName, file.size);
    return fetchWhole(file, destination);
}

// The listed patch that starts from the application folder's copy of file;
// null when there is none (or no hash to check the result against).
const ManifestPatch *UpdateRun::patchForLocalCopy(const ManifestFile &file) const
{
    if (file.patches.isEmpty() || file.sha256.isEmpty())
        return nullptr;
    const QString local = appPath(file.name);
    if (!QFileInfo(local).isFile())
        return nullptr;
    // Hashed already by the comparison when the local copy has the listed size.
    const QString localSha256 = localSha256s.contains(file.name) ? localSha256s.value(file.name) : fileSha256(local);
    for (const ManifestPatch &patch : file.patches) {
        // A patch without a size would be fetched without a bound.
        if (patch.sourceSha256 == localSha256 && patch.size > 0 && isSafeManifestName(patch.name))
            return &patch;
    }
    qDebug() << "没有适用于本地文件的补丁" << file.name;
    return nullptr;
}

// Fetches the patch beside the result's staged copy, checks it, and applies
// it to the application folder's copy. No result when any of that fails:
// the caller then fetches the whole file.
std::optional<UpdateRun::FileResult> UpdateRun::fetchPatched(
    const ManifestFile &file, const ManifestPatch &patch, const QString &destination)
{
    // Opened first: it makes the folder the patch goes to. What it holds (a
    // part of the whole file from a transfer cut off) stays unless the
    // patch is applied.
    StagedFile staged(destination, file.size, file.sha256);
    QTemporaryFile patchCopy(hiddenBeside(destination, PatchTemplate)); // gone when done
    QFile source(appPath(file.name));
    if (!staged.isOpen() || !patchCopy.open() || !source.open(QIODevice::ReadOnly))
        return std::nullopt;

    transfers.resetStallCount();
    HashingSink sink(patchCopy);
    const FetchResult got = transfers.fetch(addressOf(patch.name), sink, patch.size);
    if (got.outcome == FetchOutcome::Cancelled)
        return FileResult::Cancelled;
    if (got.certificateRefused)
        return FileResult::CertificateRefused;
    if (got.proxyRefused)
        return FileResult::ProxyRefused;
    if (got.outcome != FetchOutcome::Done || got.received != patch.size || sink.sha256() != patch.sha256 || !patchCopy.flush()) {
        qDebug() << "补丁无法下载或校验值不符，下载整个文件" << patch.name << got.reason;
        return std::nullopt;
    }

    QString why;
    const bool applied = applyBinaryPatch(source, patchCopy, staged.device(), file.size, &why);
    if (!applied)
        qDebug() << "补丁无法应用，下载整个文件" << patch.name << why;
    else if (fileSha256(staged.device().fileName()) != file.sha256)
        qDebug() << "补丁结果校验值不符，下载整个文件" << file.name;
    else
        return committed(staged, file.name == MainProgramName);
    // The part now holds what the patch made of it: the whole file starts afresh.
    return staged.discard() ? std::nullopt : std::optional<FileResult>(FileResult::Unwritable);
}

// A staged file that takes its name, or why it did not.
UpdateRun::FileResult UpdateRun::committed(StagedFile &staged, bool executable)
{
    if (staged.commit(executable))
        return FileResult::Staged;
    return staged.isOutOfSpace() ? FileResult::OutOfSpace : FileResult::Unwritable;
}

UpdateRun::FileResult UpdateRun::fetchWhole(const ManifestFile &file, const QString &destination)
{
    StagedFile staged(destination, file.size, file.sha256);
    if (!staged.isOpen())
        return staged.isOutOfSpace() ? FileResult::OutOfSpace : FileResult::Unwritable;
    const QUrl address = addressOf(file.name);
    // Without a hash, what the part holds can be continued by a later run
    // only while the server's file is the same: its validator goes with the
    // part (the connection ends with this function).
    QObject validatorKeeper;
    if (file.sha256.isEmpty())
        connect(&transfers, &Fetcher::validatorSeen, &validatorKeeper,
            [&staged](const QByteArray &validator) { staged.keepValidator(validator); });
    transfers.resetStallCount();
    for (int attempt = 1;; ++attempt) {
        HashingSink sink(staged.device());
        const qint64 held = staged.size();
        FetchResult got;
        if (held < file.size) {
            got = transfers.fetch(address, sink, file.size, held, staged.validator());
        } else {
            got.outcome = FetchOutcome::Done; // nothing left to ask for
            got.received = held;
        }
        // What the volume refused it will refuse again: what was written
        // stays for the next run.
        if (got.sinkRefused) {
            qDebug() << "无法写入暂存文件" << file.name << got.reason;
            return staged.isOutOfSpace() ? FileResult::OutOfSpace : FileResult::Unwritable;
        }
        const bool complete = got.outcome == FetchOutcome::Done && got.received == file.size;
        if (complete && (file.sha256.isEmpty() || sink.sha256() == file.sha256)) {
            // A manifest carries no permissions; the main program must stay
            // startable by the start button, the updater by the suite.
            const bool program = file.name == MainProgramName || file.name == UpdaterProgramName;
            return committed(staged, program);
        }
        if (complete)
            qDebug() << "校验值不符" << file.name;
        // What arrived whole but wrong, or cannot be continued, is fetched whole.
        if ((got.outcome == FetchOutcome::Done || got.resumeRefused) && !staged.discard())
            return FileResult::Unwritable;
        if (got.outcome == FetchOutcome::Cancelled)
            return FileResult::Cancelled;
        if (got.certificateRefused)
            return FileResult::CertificateRefused;
        if (got.proxyRefused)
            return FileResult::ProxyRefused;
        if (got.outcome == FetchOutcome::Failed)
            qDebug() << "下载失败" << got.reason;
        if (transfers.stallCount() > MaxStallsPerFile || attempt >= MaxAttemptsPerFile)
            return FileResult::TimedOut;
    }
}
