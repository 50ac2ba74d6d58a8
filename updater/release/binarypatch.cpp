// Making and applying binary patches with Zstandard's "patch from" mode.

#include "binarypatch.h"

#include "mappedfile.h"

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <vector>

#define ZSTD_STATIC_LINKING_ONLY // for the window bounds
#include <zstd.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

namespace {

// Programs patch much smaller at the highest level (a rebuilt 5 MB program:
// 0.8 MB instead of 1.4 MB), which costs seconds there; for large data files
// the levels make the same patch and only the low one is fast.
const int SmallFileLevel = 19;
const int LargeFileLevel = 3;
const qint64 SmallFileLimit = 64 * 1024 * 1024;
// The largest window the decoder accepts (2 GiB on 64-bit systems): a patch reaches back
// into at most this much of the earlier file and the result together.
const int MaxWindowLog = ZSTD_WINDOWLOG_MAX;
const size_t WriteChunk = 1024 * 1024;

struct CompressorDeleter
{
    void operator()(ZSTD_CCtx *context) const { ZSTD_freeCCtx(context); }
};
struct DecompressorDeleter
{
    void operator()(ZSTD_DCtx *context) const { ZSTD_freeDCtx(context); }
};

// The smallest window that spans the earlier file and the result, so that
// every byte of the result can refer to any byte of the earlier file.
int windowLogFor(qint64 reach)
{
    int log = ZSTD_WINDOWLOG_MIN;
    while (log < MaxWindowLog && (qint64(1) << log) < reach)
        ++log;
    return log;
}

bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

bool zstdFailed(size_t code, QString *why)
{
    return ZSTD_isError(code) && !fail(why, QString::fromLatin1(ZSTD_getErrorName(code)));
}

// Space for the whole result taken before it is written through a mapping:
// a full disk then fails here instead of faulting a write into the mapping.
bool reserve(QFile &output, qint64 size)
{
    if (!output.resize(size))
        return false;
#ifdef Q_OS_UNIX
    return posix_fallocate(output.handle(), 0, size) == 0;
#else
    return true;
#endif
}

} // namespace

bool makeBinaryPatch(const QString &sourcePath, const QString &targetPath, const QString &patchPath, qint64 sizeLimit, QString *why)
{
    QFile source(sourcePath);
    QFile target(targetPath);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot read %1 or %2").arg(sourcePath, targetPath));
    const MappedFile reference(source, source.size());
    const MappedFile content(target, target.size());
    if (!reference.data() || !content.data())
        return fail(why, QStringLiteral("cannot map %1 or %2 (empty files have no patches)").arg(sourcePath, targetPath));

    const std::unique_ptr<ZSTD_CCtx, CompressorDeleter> context(ZSTD_createCCtx());
    if (!context)
        return fail(why, QStringLiteral("out of memory"));
    ZSTD_CCtx *const cctx = context.get();
    if (zstdFailed(
            ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, content.size() <= SmallFileLimit ? SmallFileLevel : LargeFileLevel), why)
        || zstdFailed(ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1), why)
        || zstdFailed(ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, windowLogFor(reference.size() + content.size())), why)
        || zstdFailed(ZSTD_CCtx_setPledgedSrcSize(cctx, content.size()), why)
        || zstdFailed(ZSTD_CCtx_refPrefix(cctx, reference.data(), reference.size()), why))
        return false;

    // Written under a temporary name: a patch that grows past the limit or
    // fails halfway leaves nothing behind.
    QSaveFile patch(patchPath);
    if (!patch.open(QIODevice::WriteOnly))
        return fail(why, QStringLiteral("cannot write %1").arg(patchPath));
    std::vector<char> chunk(WriteChunk);
    ZSTD_inBuffer in {content.data(), size_t(content.size()), 0};
    for (size_t left = 1; left != 0;) {
        ZSTD_outBuffer out {chunk.data(), chunk.size(), 0};
        left = ZSTD_compressStream2(cctx, &out, &in, ZSTD_e_end);
        if (zstdFailed(left, why))
            return false;
        if (patch.write(chunk.data(), qint64(out.pos)) != qint64(out.pos))
            return fail(why, QStringLiteral("cannot write %1").arg(patchPath));
        if (patch.size() > sizeLimit)
            return fail(why, QStringLiteral("larger than %1 bytes").arg(sizeLimit));
    }
    return patch.commit() || fail(why, QStringLiteral("cannot write %1").arg(patchPath));
}

// One call over three mappings: the decoder writes straight into the
// result's pages and needs no window buffer of its own, so the process's
// private memory stays at the decoder's few hundred KiB whatever the size.
bool applyBinaryPatch(QFile &source, QFile &patch, QFile &output, qint64 targetSize, QString *why)
{
    const MappedFile reference(source, source.size());
    const MappedFile frame(patch, patch.size());
    if (!reference.data() || !frame.data())
        return fail(why, QStringLiteral("cannot map the earlier file or the patch"));
    if (!reserve(output, targetSize))
        return fail(why, QStringLiteral("no room for %1 bytes").arg(targetSize));
    const MappedFile result(output, targetSize);
    if (!result.data())
        return fail(why, QStringLiteral("cannot map the result"));

    const std::unique_ptr<ZSTD_DCtx, DecompressorDeleter> context(ZSTD_createDCtx());
    if (!context)
        return fail(why, QStringLiteral("out of memory"));
    ZSTD_DCtx *const dctx = context.get();
    if (zstdFailed(ZSTD_DCtx_setParameter(dctx, ZSTD_d_windowLogMax, MaxWindowLog), why)
        || zstdFailed(ZSTD_DCtx_refPrefix(dctx, reference.data(), size_t(reference.size())), why))
        return false;
    const size_t written = ZSTD_decompressDCtx(dctx, result.data(), size_t(result.size()), frame.data(), size_t(frame.size()));
    if (zstdFailed(written, why))
        return false;
    if (qint64(written) != targetSize)
        return fail(why, QStringLiteral("the patch gives %1 bytes, not %2").arg(written).arg(targetSize));
    return true;
}
