// A fetched file that reaches its name only when it is complete.

#include "stagedfile.h"

#include "durablefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Hidden, so that folder listings of an installation never pick it up.
// (Where the system can, the file has no name at all until commit().)
QString temporaryTemplate(const QFileInfo &target)
{
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX.part");
}

} // namespace

// The template is given at construction: QTemporaryFile's default one would
// resolve the system's temporary folder, link by link, for every file.
// The folder is made only when the file cannot be opened without it: most
// files of a run share a folder that is already there.
StagedFile::StagedFile(const QString &destination) : destination(destination), temporary(temporaryTemplate(QFileInfo(destination)))
{
    if (!temporary.open() && QDir().mkpath(QFileInfo(destination).absolutePath()))
        temporary.open();
}

bool StagedFile::commit(bool executable)
{
    // On the disk before it has a name: a power cut never leaves a staged
    // name over a partly written file.
    if (!temporary.isOpen() || !syncFile(temporary))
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
    // Gives the file its name in one step (a rename, or the first link of a
    // file that had none); it is closed on the way. The temporary file
    // removes itself unless this worked.
    if (!temporary.rename(destination))
        return false;
    temporary.setAutoRemove(false);
    return true;
}
