// Hashing on a worker thread, fed through a queue of bounded size.

#include "backgroundsha256.h"

#include <algorithm>

namespace {

// Blocks are queued in pieces of at most this size (QByteArray counts in int).
const qint64 MaxBlockBytes = 1024 * 1024;

} // namespace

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
    if (!worker.joinable())
        worker = std::thread(&BackgroundSha256::hashQueuedBlocks, this);
    while (size > 0) {
        const qint64 piece = std::min(size, MaxBlockBytes);
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return queuedBytes < MaxQueuedBytes; });
            queue.emplace_back(data, int(piece));
            queuedBytes += piece;
        }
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

void BackgroundSha256::hashQueuedBlocks()
{
    for (;;) {
        QByteArray block;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return !queue.empty() || ended; });
            if (queue.empty())
                return;
            block = std::move(queue.front());
            queue.pop_front();
        }
        hash.add(block.constData(), block.size());
        {
            const std::lock_guard<std::mutex> lock(mutex);
            queuedBytes -= block.size();
        }
        changed.notify_all();
    }
}

// Waits until the worker, if it was started, has hashed every queued block.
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
