/*
 * Bytes the target already holds are hashed in the constructor, then writeData() adds what it
 * writes, so the digest follows the target's contents in order.
 */
#include "hashingsink.h"

#include <vector>

namespace {

const qint64 ReadBlockSize = 1024 * 1024;

} // namespace

HashingSink::HashingSink(QIODevice &target) : target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (target.size() <= 0 || !target.seek(0))
        return;
    std::vector<char> block(ReadBlockSize);
    qint64 got = 0;
    while ((got = target.read(block.data(), ReadBlockSize)) > 0)
        hash.add(block.data(), got);
    // New data goes at the end, even after a short read.
    target.seek(target.size());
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
    // Hashes just what the target took: if it takes 60 of 100 bytes, sending the other 40 again
    // counts none twice.
    if (written > 0)
        hash.add(data, written);
    if (written < size)
        setErrorString(target.errorString());
    return written;
}
