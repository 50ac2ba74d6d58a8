#pragma once

#include "backgroundsha256.h"

#include <QIODevice>

// A write-only device that passes every byte on to another device and
// hashes it with SHA-256 on the way (on a thread of its own for large files),
// so a fetched file is checked without being read again. What the target
// already holds (a part fetched earlier) is read once and hashed first.
class HashingSink : public QIODevice
{
public:
    // target must be open for writing, and for reading when it holds
    // anything, and outlive the sink.
    explicit HashingSink(QIODevice &target);

    // The SHA-256 of everything the target holds, in lower-case hex; ends the hashing.
    QString sha256();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice &target;
    BackgroundSha256 hash;
};
