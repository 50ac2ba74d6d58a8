// The product version of a program file, read from its version resource.

#include "productversion.h"

#ifdef Q_OS_WIN
#include "win32productversion.h"
#else
#include "programversion.h"
#endif

#include <QDir>

QString productVersion(const QString &fileName)
{
#ifdef Q_OS_WIN
    // Wide characters carry every file name, whatever the code page.
    return QString::fromStdWString(queryProductVersion(QDir::toNativeSeparators(fileName).toStdWString()));
#else
    return readProductVersion(fileName);
#endif
}
