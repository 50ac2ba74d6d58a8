// The whole update, from the manifest to the installation.

#include "updaterun.h"

#include "installation.h"
#include "manifestreader.h"
#include "programnames.h"
#include "selfreplacescript.h"
#include "stagedfile.h"
#include "updatepaths.h"
#include "updateplan.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

namespace {

// A transfer that keeps completing with the wrong length (a wrong listed size,
// a file missing on the server) never stalls; without a bound it would be
// fetched forever.
const int MaxAttemptsPerFile = 10;
// More stalls than this for one file end the run.
const int MaxStallsPerFile = 2;

} // namespace

const QString UpdateRun::ExtraCaCertificatesFile = QStringLiteral("config/ca-certificates.pem");

UpdateRun::UpdateRun(QObject *parent) : QObject(parent)
{
}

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
    if (!QFile::exists(ExtraCaCertificatesFile))
        return;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(ExtraCaCertificatesFile, QSsl::Pem);
    if (certificates.isEmpty())
        qDebug() << "没有可用的证书" << ExtraCaCertificatesFile;
    transfers.setExtraCaCertificates(certificates);
}

UpdateRun::Outcome UpdateRun::run()
{
    trustExtraCaCertificates();

    QBuffer manifestBytes;
    manifestBytes.open(QIODevice::WriteOnly);
    const FetchResult manifestFetch = transfers.fetch(addressOf(ManifestName), manifestBytes);
    if (manifestFetch.outcome == FetchOutcome::Cancelled)
        return Outcome::Cancelled;
    if (manifestFetch.certificateRefused)
        return Outcome::CertificateRefused;
    ManifestReader reader;
    if (!reader.read(manifestBytes.data(), QCoreApplication::translate("QtXML", "更新配置不是一个有效的数据")))
        emit manifestUnreadable();

    const QList<ManifestFile> fetchList = filesToFetch(Manifest::fromRows(reader.rows()));
    int staged = 0;
    for (const ManifestFile &file : fetchList) {
        const QString stagingPath = StagingFolder + file.name;
        emit fileStarted(staged + 1, fetchList.size(), QFileInfo(stagingPath).fileName(), file.size);
        const bool isUpdater = file.name == UpdaterProgramName;
        switch (fetchFile(file, isUpdater ? CacheFolder + file.name : stagingPath)) {
        case FileResult::Staged:
            ++staged;
            if (isUpdater)
                writeSelfReplaceScript(UpdaterProgramName); // without it the old program simply stays
            break;
        case FileResult::Unwritable:
            break; // not installed; the next file takes its position
        case FileResult::TimedOut:
            return Outcome::TimedOut;
        case FileResult::Cancelled:
            return Outcome::Cancelled;
        case FileResult::CertificateRefused:
            return Outcome::CertificateRefused;
        }
    }

    if (staged == 0)
        return Outcome::NothingInstalled;
    installStaged(applicationFolder);
    return Outcome::Installed;
}

UpdateRun::FileResult UpdateRun::fetchFile(const ManifestFile &file, const QString &destination)
{
    const QUrl address = addressOf(file.name);
    transfers.resetStallCount();
    for (int attempt = 1;; ++attempt) {
        StagedFile staged(destination);
        if (!staged.isOpen())
            return FileResult::Unwritable;
        const FetchResult got = transfers.fetch(address, staged.device(), file.size);
        if (got.outcome == FetchOutcome::Done && got.received == file.size) {
            // A manifest carries no permissions; the main program must stay
            // startable by the start button.
            return staged.commit(file.name == MainProgramName) ? FileResult::Staged : FileResult::Unwritable;
        }
        if (got.outcome == FetchOutcome::Cancelled)
            return FileResult::Cancelled;
        if (got.certificateRefused)
            return FileResult::CertificateRefused;
        if (got.outcome == FetchOutcome::Failed)
            qDebug() << "下载失败" << got.reason;
        if (transfers.stallCount() > MaxStallsPerFile || attempt >= MaxAttemptsPerFile)
            return FileResult::TimedOut;
    }
}
