// Hashing on a worker thread, fed through a ring buffer of fixed size.

#include "backgroundsha256.h"

#include <algorithm>
#include <cstring>

BackgroundSha256::~BackgroundSha256()
{
    finish();
}

void BackgroundSha256::add(const char *data, qint64 size)
{
    if (!worker.joinable() && hashedInline + size <= InlineBytes) {
        hash.add(data, size);
        hashedInline += size;
        return;
    }
    if (!worker.joinable()) {
        ring.reset(new char[RingBytes]);
        worker = std::thread(&BackgroundSha256::hashRing, this);
    }
    while (size > 0) {
        qint64 room = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return filled < RingBytes; });
            room = RingBytes - filled;
        }
        // The free part of the ring belongs to this thread until it is counted as filled.
        const qint64 piece = std::min({size, room, RingBytes - writeAt});
        std::memcpy(ring.get() + writeAt, data, size_t(piece));
        writeAt = (writeAt + piece) % RingBytes;
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            filled += piece;
            wake = filled >= WakeBytes;
        }
        if (wake)
            changed.notify_all();
        data += piece;
        size -= piece;
    }
}

QString BackgroundSha256::hex()
{
    finish();
    return hash.hex();
}

void BackgroundSha256::hashRing()
{
    for (;;) {
        qint64 ready = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return filled >= WakeBytes || ended; });
            if (filled == 0)
                return;
            ready = filled;
        }
        // The filled part belongs to this thread until it is given back.
        const qint64 piece = std::min(ready, RingBytes - readAt);
        hash.add(ring.get() + readAt, piece);
        readAt = (readAt + piece) % RingBytes;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            filled -= piece;
        }
        changed.notify_all();
    }
}

// Waits until the worker, if it was started, has hashed everything added.
void BackgroundSha256::finish()
{
    if (!worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ended = true;
    }
    changed.notify_all();
    worker.join();
}
