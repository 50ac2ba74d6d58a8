// A fetched file that reaches its name only when it is complete.

#include "stagedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

StagedFile::StagedFile(const QString &destination) : destination(destination)
{
    const QFileInfo target(destination);
    if (!QDir().mkpath(target.absolutePath()))
        return;
    // Hidden, so that folder listings of an installation never pick it up.
    temporary.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX.part"));
    temporary.open();
}

bool StagedFile::commit(bool executable)
{
    if (!temporary.isOpen() || !temporary.flush())
        return false;
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (!temporary.setPermissions(permissions))
        return false;
    const QFileInfo target(destination);
    if (target.exists() && !(target.isFile() && QFile::remove(destination)))
        return false;
    // Closed first: an open file cannot be renamed everywhere. The temporary
    // file removes itself unless the rename worked.
    const QString written = temporary.fileName();
    temporary.close();
    if (!QFile::rename(written, destination))
        return false;
    temporary.setAutoRemove(false);
    return true;
}
