#include "hashingsink.h"

HashingSink::HashingSink(QIODevice &target) : target(target), hash(QCryptographicHash::Sha256)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QString HashingSink::sha256() const
{
    return QString::fromLatin1(hash.result().toHex());
}

qint64 HashingSink::readData(char *, qint64)
{
    return -1;
}

qint64 HashingSink::writeData(const char *data, qint64 size)
{
    const qint64 written = target.write(data, size);
    if (written > 0)
        hash.addData(data, int(written));
    return written;
}
