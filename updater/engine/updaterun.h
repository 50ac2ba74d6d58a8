#pragma once

#include "fetcher.h"
#include "manifest.h"

#include <QObject>
#include <QString>
#include <QUrl>

// One whole update, run once: fetch the manifest from the update location,
// compare the release with the working folder, fetch every missing or
// changed file into the staging folder (the updater's own program into the
// cache folder, with the self-replacement script), install the staged files
// over the application folder. Paths are relative to the working folder.
//
// A file is fetched again after every incomplete attempt; three stalls of
// one file, ten attempts, or a cancel end the run with nothing installed.
class UpdateRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Installed,          // at least one file was staged and installed
        NothingInstalled,   // nothing was out of date, or nothing could be staged
        TimedOut,           // a file kept stalling or never arrived complete
        Cancelled,          // cancelled through the fetcher
        CertificateRefused, // the server's certificate could not be verified
    };

    // Extra CA certificates for https://, installed with the suite.
    static const QString ExtraCaCertificatesFile;

    explicit UpdateRun(QObject *parent = nullptr);

    // The address below which the manifest and the files are fetched, ending in "/".
    void setUpdateLocation(const QString &location);
    // The absolute folder the staged files are installed into.
    void setApplicationFolder(const QString &folder);

    Fetcher &fetcher() { return transfers; }

    Outcome run();

signals:
    // The manifest could not be read; the run goes on with what was read of it.
    void manifestUnreadable();
    // A file's transfer begins: position of count, its file name (without
    // folders) and its listed size.
    void fileStarted(int position, int count, const QString &fileName, qint64 size);

private:
    enum class FileResult { Staged, Unwritable, TimedOut, Cancelled, CertificateRefused };

    QUrl addressOf(const QString &name) const;
    void trustExtraCaCertificates();
    FileResult fetchFile(const ManifestFile &file, const QString &destination);

    Fetcher transfers;
    QString location;
    QString applicationFolder;
};
