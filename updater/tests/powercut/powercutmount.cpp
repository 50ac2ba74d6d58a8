// Mounting and unmounting powercutfs around a test's runs.

#include "powercutmount.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A mount shows as a device other than its parent folder's.
bool isMountPoint(const QString &path)
{
    struct stat folder, parent;
    // A failed stat on either path counts as not mounted.
    return ::stat(QFile::encodeName(path).constData(), &folder) == 0
        && ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &parent) == 0 && folder.st_dev != parent.st_dev;
}

// Quietly: a mount still busy for a moment is no news.
bool fusermount(const QString &mountPoint, const QString &how)
{
    QProcess fusermount;
    fusermount.setStandardErrorFile(QProcess::nullDevice());
    fusermount.start(QStringLiteral("fusermount3"), {how, mountPoint});
    // A fusermount3 that can't be started, or that crashes, counts as a failed unmount, like a
    // nonzero exit code.
    return fusermount.waitForFinished() && fusermount.exitStatus() == QProcess::NormalExit && fusermount.exitCode() == 0;
}

} // namespace

// A failed mount gives a warning and no error, so callers check isMounted() before they touch the
// folder: their files would otherwise land in the plain folder underneath. The log lies beside the
// backing folder, not in it, and so stays out of the mounted tree.
PowerCutMount::PowerCutMount(const QString &backing, const QString &mountPoint, const QStringList &options)
    : mountPoint(mountPoint), logPath(backing + QStringLiteral(".log"))
{
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(POWERCUTFS), QStringList {backing, mountPoint, logPath} + options);
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired() && process.state() != QProcess::NotRunning; QThread::msleep(2)) {
        if (isMountPoint(mountPoint)) {
            mounted = true;
            return;
        }
    }
    qWarning("powercutfs did not mount %s", qPrintable(mountPoint));
}

PowerCutMount::~PowerCutMount()
{
    // The lazy unmount (-uz) detaches the folder even while a file in it is open, so it comes only
    // after the plain one has failed.
    if (mounted && !fusermount(mountPoint, QStringLiteral("-u")))
        fusermount(mountPoint, QStringLiteral("-uz"));
    // When unmount() has already seen the process end, this wait returns false at once and kill()
    // has nothing left to do.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

QStringList PowerCutMount::unmount()
{
    // A process killed a moment ago may still hold a file open.
    for (int attempt = 0; mounted && attempt < 400; ++attempt) {
        // 400 tries with 5 ms after each failure last at least two seconds. If all fail, mounted
        // stays true and the destructor tries again.
        mounted = !fusermount(mountPoint, QStringLiteral("-u"));
        if (mounted)
            QThread::msleep(5);
    }
    // The log is read after this wait so that the lines powercutfs writes while ending are in it.
    process.waitForFinished(30000);
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool PowerCutMount::isAvailable()
{
    return ::geteuid() == 0 && QFileInfo::exists(QStringLiteral("/dev/fuse"));
}
