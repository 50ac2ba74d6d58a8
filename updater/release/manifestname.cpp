/*
 * Judges a manifest name by its text alone, without looking at the disk.
 */
#include "manifestname.h"

#include <QDir>
#include <QRegularExpression>

bool isSafeManifestName(const QString &name)
{
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || driveLetter.match(name).hasMatch())
        return false;
    // Whole components are compared: "a..b" passes, "a/../b" does not.
    return !name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
