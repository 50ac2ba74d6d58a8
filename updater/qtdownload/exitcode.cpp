// How the window's update run ended, as the program's exit code.

#include "exitcode.h"
#include "qtdownload.h"

int QtDownload::exitCode() const
{
    if (!outcome)
        return UpdateTimedOut; // the window was closed before the run began, as when closed during it
    switch (*outcome) {
    case UpdateRun::Outcome::Installed:
        return UpdateCompleted;
    case UpdateRun::Outcome::NothingToUpdate:
        return AlreadyUpToDate;
    case UpdateRun::Outcome::TimedOut:
    case UpdateRun::Outcome::Cancelled:
    case UpdateRun::Outcome::FilesInUseCancelled:
        return UpdateTimedOut;
    case UpdateRun::Outcome::CertificateRefused:
    case UpdateRun::Outcome::ProxyRefused:
    case UpdateRun::Outcome::LoginRefused:
    case UpdateRun::Outcome::SignatureRefused:
        return UpdateRefused;
    case UpdateRun::Outcome::ServerUnreachable:
    case UpdateRun::Outcome::ManifestMissing:
    case UpdateRun::Outcome::ManifestUnreadable:
    case UpdateRun::Outcome::StagingFailed:
    case UpdateRun::Outcome::InstallationFailed:
    case UpdateRun::Outcome::DiskFull:
        break;
    }
    return UpdateFailed;
}
