// The window's folder and version slots, kept for callers that invoke them
// by name; the work is the engine's.

#include "qtdownload.h"

#include "folders.h"
#include "productversion.h"

bool QtDownload::copyDirectoryFiles(QDir fromDir, QDir toDir, bool coverFileIfExist)
{
    return copyFolderOver(fromDir, toDir, coverFileIfExist);
}

bool QtDownload::DeleteDirectory(QString path, bool removeDirPath)
{
    return emptyFolder(path, removeDirPath);
}

QString QtDownload::GetFileVertion(QString fullName)
{
    return productVersion(fullName);
}
