#pragma once

#include "sha256.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// SHA-256 of data that arrives block by block, hashed on a thread of its own
// so that hashing a large file overlaps with receiving and writing it. Data
// is copied into a ring of RingBytes allocated once (adding waits while the
// ring is full), so memory stays small whatever the amount of data. The
// first InlineBytes are hashed at once: small files never start a thread.
// The worker is woken only once WakeBytes wait, as a wake-up per block costs
// more than hashing it.
class BackgroundSha256
{
public:
    static constexpr qint64 InlineBytes = 1024 * 1024;
    static constexpr qint64 RingBytes = 4 * 1024 * 1024;
    static constexpr qint64 WakeBytes = 1024 * 1024;

    BackgroundSha256() = default;
    ~BackgroundSha256();

    BackgroundSha256(const BackgroundSha256 &) = delete;
    BackgroundSha256 &operator=(const BackgroundSha256 &) = delete;

    void add(const char *data, qint64 size);
    // The hash of everything added, in lower-case hex, once all of it is
    // hashed; ends the computation.
    QString hex();

private:
    void hashRing();
    void finish();

    Sha256 hash; // used by the worker only, once it runs
    qint64 hashedInline = 0;
    std::unique_ptr<char[]> ring;
    qint64 writeAt = 0; // touched by the adding thread only
    qint64 readAt = 0; // touched by the worker only
    std::mutex mutex;
    std::condition_variable changed;
    qint64 filled = 0; // bytes written to the ring and not yet hashed
    bool ended = false;
    std::thread worker;
};
