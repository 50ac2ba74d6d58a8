/*
 * Passes each write on to the target device and hashes just the bytes it accepted, so a short
 * write leaves digest and target in step.
 */
#include "hashingsink.h"

HashingSink::HashingSink(QIODevice &target) : target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QString HashingSink::sha256()
{
    return hash.hex();
}

qint64 HashingSink::readData(char *, qint64)
{
    return -1;
}

qint64 HashingSink::writeData(const char *data, qint64 size)
{
    const qint64 written = target.write(data, size);
    if (written > 0)
        hash.add(data, written);
    return written;
}
