// Reads a program file's product version from its version resource without
// the Windows version-information functions, following their rules: the
// resource of type 16 (version) and name 1, its first language, then the
// keys StringFileInfo / 080404b0 / ProductVersion compared ignoring case.

#include "programversion.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cstring>

namespace {

const quint32 VersionResourceType = 16;
const quint32 VersionResourceName = 1;
const quint32 SubdirectoryFlag = 0x80000000u;
const char *const ProductVersionPath[] = {"StringFileInfo", "080404b0", "ProductVersion"};

// A read-only view of bytes in which every read is checked against the end.
class ByteView
{
public:
    ByteView(const uchar *data, qint64 size) : data(data), size(size) { }

    bool contains(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset <= size && length <= size - offset; }
    bool u16(qint64 offset, quint32 &value) const
    {
        if (!contains(offset, 2))
            return false;
        value = quint32(data[offset]) | quint32(data[offset + 1]) << 8;
        return true;
    }
    bool u32(qint64 offset, quint32 &value) const
    {
        quint32 low = 0, high = 0;
        if (!u16(offset, low) || !u16(offset + 2, high))
            return false;
        value = low | high << 16;
        return true;
    }
    const uchar *at(qint64 offset) const { return data + offset; }

private:
    const uchar *data;
    qint64 size;
};

struct Section
{
    quint32 virtualAddress;
    quint32 virtualSize;
    quint32 rawSize;
    quint32 rawOffset;
};

// The parts of a program file's headers needed to find its resources.
class ProgramImage
{
public:
    explicit ProgramImage(const ByteView &file) : file(file) { }

    // Finds the version resource's bytes; false when there is none.
    bool versionResource(qint64 &offset, qint64 &length)
    {
        quint32 resourceRva = 0;
        if (!readHeaders(resourceRva) || resourceRva == 0)
            return false;
        qint64 root = 0;
        if (!fileOffset(resourceRva, 1, root))
            return false;
        qint64 typeDir = 0, nameDir = 0, dataEntry = 0;
        if (!findEntry(root, root, VersionResourceType, true, typeDir) || !findEntry(root, typeDir, VersionResourceName, true, nameDir)
            || !firstEntry(root, nameDir, dataEntry))
            return false;
        quint32 dataRva = 0, dataSize = 0;
        if (!file.u32(dataEntry, dataRva) || !file.u32(dataEntry + 4, dataSize))
            return false;
        length = dataSize;
        return fileOffset(dataRva, length, offset);
    }

private:
    bool readHeaders(quint32 &resourceRva)
    {
        quint32 magic = 0, peOffset = 0, signature = 0;
        if (!file.u16(0, magic) || magic != 0x5A4D || !file.u32(0x3C, peOffset) || !file.u32(peOffset, signature)
            || signature != 0x00004550)
            return false;
        const qint64 coff = qint64(peOffset) + 4;
        quint32 sectionCount = 0, optionalSize = 0, optionalMagic = 0;
        if (!file.u16(coff + 2, sectionCount) || !file.u16(coff + 16, optionalSize))
            return false;
        const qint64 optional = coff + 20;
        if (!file.u16(optional, optionalMagic))
            return false;
        qint64 countField = 0;
        if (optionalMagic == 0x10B)
            countField = 92;
        else if (optionalMagic == 0x20B)
            countField = 108;
        else
            return false;
        quint32 directoryCount = 0;
        const qint64 resourceEntry = countField + 4 + 2 * 8;
        if (resourceEntry + 8 > optionalSize || !file.u32(optional + countField, directoryCount) || directoryCount < 3
            || !file.u32(optional + resourceEntry, resourceRva))
            return false;

        const qint64 table = optional + optionalSize;
        if (!file.contains(table, qint64(sectionCount) * 40))
            return false;
        for (quint32 i = 0; i < sectionCount; ++i) {
            const qint64 header = table + qint64(i) * 40;
            Section section {};
            file.u32(header + 8, section.virtualSize);
            file.u32(header + 12, section.virtualAddress);
            file.u32(header + 16, section.rawSize);
            file.u32(header + 20, section.rawOffset);
            sections.push_back(section);
        }
        return true;
    }

    // The file offset of length bytes at rva, all inside one section's raw data.
    bool fileOffset(quint32 rva, qint64 length, qint64 &offset) const
    {
        for (const Section &section : sections) {
            const qint64 start = section.virtualAddress;
            // Only what the file holds; a loader would not map raw data
            // beyond the section's size in memory.
            const qint64 span = section.virtualSize != 0 ? qMin(section.virtualSize, section.rawSize) : section.rawSize;
            if (rva < start || rva - start >= span)
                continue;
            const qint64 within = rva - start;
            if (length > span - within)
                return false;
            offset = qint64(section.rawOffset) + within;
            return file.contains(offset, length);
        }
        return false;
    }

    // The entry of a resource directory with the given numeric id; its target
    // must be a subdirectory (wantDirectory) or a data entry.
    bool findEntry(qint64 root, qint64 directory, quint32 id, bool wantDirectory, qint64 &target) const
    {
        quint32 named = 0, numbered = 0;
        if (!file.u16(directory + 12, named) || !file.u16(directory + 14, numbered))
            return false;
        for (quint32 i = 0; i < named + numbered; ++i) {
            const qint64 entry = directory + 16 + qint64(i) * 8;
            quint32 name = 0, data = 0;
            if (!file.u32(entry, name) || !file.u32(entry + 4, data))
                return false;
            if (name != id)
                continue;
            return entryTarget(root, data, wantDirectory, target);
        }
        return false;
    }

    // The first entry of a language directory, which must be a data entry.
    bool firstEntry(qint64 root, qint64 directory, qint64 &target) const
    {
        quint32 named = 0, numbered = 0, data = 0;
        if (!file.u16(directory + 12, named) || !file.u16(directory + 14, numbered) || named + numbered == 0
            || !file.u32(directory + 16 + 4, data))
            return false;
        return entryTarget(root, data, false, target);
    }

    bool entryTarget(qint64 root, quint32 data, bool wantDirectory, qint64 &target) const
    {
        if (bool(data & SubdirectoryFlag) != wantDirectory)
            return false;
        target = root + (data & ~SubdirectoryFlag);
        return file.contains(target, 16);
    }

    ByteView file;
    QVector<Section> sections;
};

// One block of version data: length, value length, type, NUL-terminated
// UTF-16 key, value and child blocks, each part aligned to 4 bytes from the
// start of the data.
struct VersionBlock
{
    qint64 start = 0;
    qint64 end = 0;
    qint64 keyStart = 0;
    qint64 keyChars = 0;
    qint64 valueStart = 0;
    quint32 valueLength = 0;
    qint64 childrenStart = 0;
};

qint64 alignedTo4(qint64 offset)
{
    return (offset + 3) & ~qint64(3);
}

bool readBlock(const ByteView &data, qint64 start, qint64 limit, VersionBlock &block)
{
    quint32 length = 0, valueLength = 0, type = 0;
    if (!data.u16(start, length) || !data.u16(start + 2, valueLength) || !data.u16(start + 4, type) || length < 6)
        return false;
    block.start = start;
    block.end = qMin(start + qint64(length), limit);
    block.keyStart = start + 6;
    qint64 cursor = block.keyStart;
    for (quint32 unit = 1;; cursor += 2) {
        if (cursor + 2 > block.end || !data.u16(cursor, unit))
            return false;
        if (unit == 0)
            break;
    }
    block.keyChars = (cursor - block.keyStart) / 2;
    block.valueStart = alignedTo4(cursor + 2);
    block.valueLength = valueLength;
    const qint64 valueBytes = type != 0 ? qint64(valueLength) * 2 : qint64(valueLength);
    block.childrenStart = alignedTo4(block.valueStart + valueBytes);
    return true;
}

bool keyMatches(const ByteView &data, const VersionBlock &block, const char *key)
{
    const qint64 keyLength = qint64(std::strlen(key));
    if (block.keyChars != keyLength)
        return false;
    for (qint64 i = 0; i < keyLength; ++i) {
        quint32 unit = 0;
        data.u16(block.keyStart + 2 * i, unit);
        if (unit >= 0x80 || QChar::toLower(char16_t(unit)) != QChar::toLower(char16_t(key[i])))
            return false;
    }
    return true;
}

// The first child of parent whose key matches; false when there is none.
bool findChild(const ByteView &data, const VersionBlock &parent, const char *key, VersionBlock &child)
{
    // Every child is at least 6 bytes long, so the walk always moves forward.
    for (qint64 at = parent.childrenStart; at + 6 <= parent.end;) {
        if (!readBlock(data, at, parent.end, child))
            return false;
        if (keyMatches(data, child, key))
            return true;
        at = alignedTo4(child.end);
    }
    return false;
}

QString valueText(const ByteView &data, const VersionBlock &block)
{
    const qint64 available = qMax<qint64>(0, (block.end - block.valueStart) / 2);
    const qint64 maxChars = qMin<qint64>(block.valueLength, available);
    QString text;
    for (qint64 i = 0; i < maxChars; ++i) {
        quint32 unit = 0;
        if (!data.u16(block.valueStart + 2 * i, unit) || unit == 0)
            break;
        text.append(QChar(char16_t(unit)));
    }
    return text;
}

QString productVersionFromVersionData(const ByteView &data, qint64 size)
{
    VersionBlock block;
    if (!readBlock(data, 0, size, block))
        return QString();
    for (const char *key : ProductVersionPath) {
        VersionBlock child;
        if (!findChild(data, block, key, child))
            return QString();
        block = child;
    }
    return valueText(data, block);
}

QString productVersionFromBytes(const uchar *bytes, qint64 size)
{
    const ByteView file(bytes, size);
    qint64 offset = 0, length = 0;
    if (!ProgramImage(file).versionResource(offset, length))
        return QString();
    return productVersionFromVersionData(ByteView(bytes + offset, length), length);
}

} // namespace

QString productVersionFromImage(const QByteArray &image)
{
    return productVersionFromBytes(reinterpret_cast<const uchar *>(image.constData()), image.size());
}

QString readProductVersion(const QString &fileName)
{
    // Only regular files: opening a pipe or a device could block for ever.
    if (!QFileInfo(fileName).isFile())
        return QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return QString();
    // Mapped, not read: a huge file costs nothing but the pages looked at.
    const uchar *bytes = file.map(0, file.size());
    if (bytes == nullptr)
        return QString();
    return productVersionFromBytes(bytes, file.size());
}
