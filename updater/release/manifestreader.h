#pragma once

#include "manifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

class QIODevice;

// Reads a release manifest into rows. Reading is permissive: `entry` and
// `file` are alike and may nest in each other, `name`, `size` and `sha256`
// are taken under either, unknown elements are skipped with everything inside them.
// A `patch` child of a row, with its `from`, `name`, `size` and `sha256`
// children, is read into the row's patches, or skipped like any unknown
// element when patches are not wanted (as readers before them skip it).
// A document element other than `fileList` raises wrongRootText as the
// reader's error. Rows read before an error are kept. Hostile input is
// bounded: no recursion follows the nesting of the input, rows nest at most
// 64 deep, and a tag with more than 1 000 attributes is refused unread.
class ManifestReader
{
public:
    enum class Patches { Read, Skipped };

    explicit ManifestReader(Patches patches = Patches::Read) : patches(patches) { }
    ManifestReader(const ManifestReader &) = delete;
    ManifestReader &operator=(const ManifestReader &) = delete;

    bool read(const QByteArray &data, const QString &wrongRootText);
    bool read(QIODevice *device, const QString &wrongRootText);

    const QList<ManifestItem> &rows() const { return readRows; }
    QString errorString() const { return reader.errorString(); }

private:
    void readDocument(const QString &wrongRootText);
    void readFileList();
    int appendRow(int depth);
    bool readPatchChild(ManifestPatch &patch);
    QString readText();

    const Patches patches;
    QXmlStreamReader reader;
    QList<ManifestItem> readRows;
};
