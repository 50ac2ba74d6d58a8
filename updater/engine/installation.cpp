// Installing a staged release over the application folder.

#include "installation.h"

#include "folders.h"
#include "programnames.h"
#include "updatepaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfoList>

void installStaged(const QString &appFolder)
{
    moveFolderOver(QDir(QStringLiteral("%1/%2").arg(appFolder, StagingFolder)), QDir(appFolder), true);
    emptyFolder(StagingFolder, false);

    const QDir folder(appFolder);
    const QFileInfoList oldCopies = folder.entryInfoList(QStringList(OldMainProgramPattern));
    for (const QFileInfo &old : oldCopies) {
        qDebug() << "删除旧程序" << old.absoluteFilePath();
        QFile::remove(old.absoluteFilePath());
    }
}
