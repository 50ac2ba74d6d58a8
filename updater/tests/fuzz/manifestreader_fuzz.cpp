// libFuzzer entry point: every input is read as a downloaded manifest and
// turned into the release the update would compare. Built with clang and the
// address and undefined-behaviour sanitizers by fuzzmanifest.sh.

#include "manifest.h"
#include "manifestreader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ManifestReader reader;
    reader.read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)), QStringLiteral("wrong root"));
    const Manifest manifest = Manifest::fromRows(reader.rows());
    (void)manifest.releaseVersion();
    return 0;
}
