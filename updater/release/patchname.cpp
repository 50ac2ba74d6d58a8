// The names patches are published under.

#include "patchname.h"

#include <QRegularExpression>

namespace {

// The first 16 hex digits of the earlier copy's SHA-256 tell the patches of
// one file apart.
const int SourceDigits = 16;
const QString Suffix = QStringLiteral(".zpatch");

} // namespace

QString patchFileName(const QString &fileName, const QString &sourceSha256)
{
    return fileName + QStringLiteral(".from-") + sourceSha256.left(SourceDigits) + Suffix;
}

bool isPatchFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("\\.from-[0-9a-f]{%1}\\.zpatch$").arg(SourceDigits));
    return pattern.match(name).hasMatch();
}
