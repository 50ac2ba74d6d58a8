// The product version of a program file, read from its version resource.

#include "qtdownload.h"

#ifdef Q_OS_WIN
#include "win32productversion.h"
#else
#include "programversion.h"
#endif

#include <QDir>

QString QtDownload::GetFileVertion(QString fullName)
{
#ifdef Q_OS_WIN
    // Wide characters carry every file name, whatever the code page.
    return QString::fromStdWString(queryProductVersion(QDir::toNativeSeparators(fullName).toStdWString()));
#else
    return readProductVersion(fullName);
#endif
}
