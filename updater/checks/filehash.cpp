/*
 * Hashes a file in pieces of 1 MiB through Sha256, and recognises text that has the form of such a
 * hash.
 */
#include "filehash.h"

#include "sha256.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

QString fileSha256(const QString &path, qint64 *size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    Sha256 hash;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        // A read error discards the partial hash, and the caller's size stays as it was.
        if (read < 0)
            return QString();
        if (read == 0)
            break;
        hash.add(buffer.constData(), read);
        total += read;
    }
    if (size)
        *size = total;
    return hash.hex();
}

bool isSha256Text(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}
