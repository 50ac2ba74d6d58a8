#pragma once

#include "sha256.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// SHA-256 of data that arrives block by block, hashed on a thread of its own
// so that hashing a large file overlaps with receiving and writing it. Each
// block is copied into a queue of bounded size (adding waits while the queue
// is full), so memory stays small whatever the amount of data. The first
// InlineBytes are hashed at once: small files never start a thread.
class BackgroundSha256
{
public:
    static constexpr qint64 InlineBytes = 1024 * 1024;
    static constexpr qint64 MaxQueuedBytes = 4 * 1024 * 1024;

    BackgroundSha256() = default;
    ~BackgroundSha256();

    BackgroundSha256(const BackgroundSha256 &) = delete;
    BackgroundSha256 &operator=(const BackgroundSha256 &) = delete;

    void add(const char *data, qint64 size);
    // The hash of everything added, in lower-case hex, once every block is
    // hashed; ends the computation.
    QString hex();

private:
    void hashQueuedBlocks();
    void finish();

    Sha256 hash; // used by the worker only, once it runs
    qint64 hashedInline = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    qint64 queuedBytes = 0;
    bool ended = false;
    std::thread worker;
};
