// A fetched file that reaches its name only when it is complete, staged
// under a name that lets a later attempt continue it.

#include "stagedfile.h"

#include "diskspace.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Hidden, so that folder listings of an installation never pick it up.
QString partPath(const QFileInfo &target, qint64 size, const QString &sha256)
{
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') + QString::number(size)
        + (sha256.isEmpty() ? QString() : QLatin1Char('-') + sha256.left(16)) + QStringLiteral(".part");
}

// Beside the part, named as parts end, so that it goes with them.
QString validatorPathOf(const QString &part)
{
    return part.left(part.size() - 5) + QStringLiteral(".validator.part");
}

// Far above any ETag or Last-Modified.
const qint64 MaxValidatorBytes = 4096;

QByteArray readValidator(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(MaxValidatorBytes) : QByteArray();
}

} // namespace

// The folder is made only when the file cannot be opened without it: most
// files of a run share a folder that is already there.
StagedFile::StagedFile(const QString &destination, qint64 size, const QString &sha256)
    : destination(destination), part(partPath(QFileInfo(destination), size, sha256)), validatorPath(validatorPathOf(part.fileName())),
      listedHash(!sha256.isEmpty())
{
    if (!listedHash)
        storedValidator = readValidator(validatorPath);
    const bool resumable = listedHash || !storedValidator.isEmpty();
    const QIODevice::OpenMode mode = resumable ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Truncate;
    if (!part.open(mode) && QDir().mkpath(QFileInfo(destination).absolutePath()))
        part.open(mode);
    outOfSpace = !part.isOpen() && failedForLackOfSpace();
}

qint64 StagedFile::heldBytes(const QString &destination, qint64 size, const QString &sha256)
{
    const QFileInfo whole(destination);
    if (whole.isFile() && whole.size() == size)
        return size;
    return sha256.isEmpty() ? 0 : qMin(QFileInfo(partPath(whole, size, sha256)).size(), size);
}

StagedFile::~StagedFile()
{
    if (part.isOpen() && ((!listedHash && storedValidator.isEmpty()) || part.size() == 0)) {
        part.remove();
        forgetValidator();
    }
}

bool StagedFile::discard()
{
    forgetValidator();
    return part.resize(0) && part.seek(0);
}

void StagedFile::keepValidator(const QByteArray &validator)
{
    if (listedHash || validator == storedValidator || validator.size() > MaxValidatorBytes)
        return;
    QFile file(validatorPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(validator) == validator.size())
        storedValidator = validator;
    else
        forgetValidator();
}

void StagedFile::forgetValidator()
{
    storedValidator.clear();
    QFile::remove(validatorPath);
}

bool StagedFile::commit(bool executable)
{
    // On its way to the disk only: the installation syncs every staged file
    // before it uses one, and a staged copy is reused only when its hash
    // matches.
    forgetValidator();
    if (!part.isOpen() || !part.handOver()) {
        part.remove();
        return false;
    }
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const QFileInfo target(destination);
    // Gives the file its name in one step; it is closed on the way.
    if (!part.setPermissions(permissions) || (target.exists() && !(target.isFile() && QFile::remove(destination)))
        || !part.rename(destination)) {
        outOfSpace = failedForLackOfSpace();
        part.remove();
        return false;
    }
    return true;
}
