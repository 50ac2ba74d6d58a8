// Reading a release manifest into rows.

#include "manifestreader.h"

#include <QCoreApplication>

namespace {

// Rows nested deeper than this (entries and files inside each other) make the
// manifest unreadable: a real manifest has two levels.
const int MaxRowDepth = 64;

// The XML reader compares every attribute of a tag with every other one, so a
// tag with 100 000 attributes keeps it busy for minutes. Between two "<" a
// manifest has a handful of "="; more than this many refuse it unread.
const int MaxEqualsSignsPerTag = 1000;

bool hasOversizedTag(const QByteArray &data)
{
    int equalsSigns = 0;
    for (const char c : data) {
        if (c == '<')
            equalsSigns = 0;
        else if (c == '=' && ++equalsSigns > MaxEqualsSignsPerTag)
            return true;
    }
    return false;
}

} // namespace

bool ManifestReader::read(const QByteArray &data, const QString &wrongRootText)
{
    if (hasOversizedTag(data)) {
        reader.raiseError(QCoreApplication::translate("QtXML", "清单中有标记带超过%1个属性").arg(MaxEqualsSignsPerTag));
        return false;
    }
    reader.addData(data);
    readDocument(wrongRootText);
    return !reader.hasError();
}

bool ManifestReader::read(QIODevice *device, const QString &wrongRootText)
{
    reader.setDevice(device);
    readDocument(wrongRootText);
    // The reader must not keep a device that may go away; dropping it resets
    // the reader, so its error is raised again.
    const bool failed = reader.hasError();
    const QString failure = reader.errorString();
    reader.setDevice(nullptr);
    if (failed)
        reader.raiseError(failure);
    return !failed;
}

void ManifestReader::readDocument(const QString &wrongRootText)
{
    while (!reader.atEnd()) {
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("fileList"))
                readFileList();
            else
                reader.raiseError(wrongRootText);
        } else {
            reader.readNext();
        }
    }
}

// One loop over the whole fileList element. Open rows are kept on a list and
// skipped elements are only counted, so however deeply the input nests it
// costs no stack; only the rows themselves are bounded in depth.
void ManifestReader::readFileList()
{
    QList<int> openRows; // indexes into readRows; empty while in fileList itself
    int skippedDepth = 0;
    bool inPatch = false; // within a `patch` element of the last open row
    reader.readNext();
    while (!reader.atEnd()) {
        if (reader.isEndElement()) {
            reader.readNext();
            if (skippedDepth > 0)
                --skippedDepth;
            else if (inPatch)
                inPatch = false;
            else if (openRows.isEmpty())
                return; // the end of fileList
            else
                openRows.removeLast();
            continue;
        }
        if (!reader.isStartElement()) {
            reader.readNext();
            continue;
        }
        if (skippedDepth > 0) {
            ++skippedDepth;
            reader.readNext();
            continue;
        }

        const QStringRef name = reader.name();
        const bool inFileList = openRows.isEmpty();
        if (inPatch) {
            if (!readPatchChild(readRows[openRows.last()].patches.last())) {
                skippedDepth = 1;
                reader.readNext();
            }
        } else if (!inFileList && patches == Patches::Read && name == QLatin1String("patch")) {
            readRows[openRows.last()].patches.append(ManifestPatch());
            inPatch = true;
            reader.readNext();
        } else if (name == QLatin1String("entry") || (!inFileList && name == QLatin1String("file"))) {
            if (openRows.size() >= MaxRowDepth) {
                reader.raiseError(QCoreApplication::translate("QtXML", "清单中的条目嵌套超过%1层").arg(MaxRowDepth));
                return;
            }
            openRows << appendRow(openRows.size());
            reader.readNext();
        } else if (!inFileList && name == QLatin1String("name")) {
            readRows[openRows.last()].label = readText();
        } else if (!inFileList && name == QLatin1String("size")) {
            readRows[openRows.last()].sizeText = readText();
        } else if (!inFileList && name == QLatin1String("sha256")) {
            readRows[openRows.last()].sha256 = readText();
        } else {
            skippedDepth = 1;
            reader.readNext();
        }
    }
}

// A row for the entry or file element the reader stands on, labelled by its
// dir attribute, or its info attribute when dir is empty. The row exists from
// its start tag on, so a document that breaks off inside it still leaves it.
int ManifestReader::appendRow(int depth)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString info = attributes.value(QLatin1String("info")).toString();
    const QString dir = attributes.value(QLatin1String("dir")).toString();
    readRows.append({depth, dir.isEmpty() ? info : dir, QString(), QString(), {}});
    return readRows.size() - 1;
}

// Reads the child of a `patch` element the reader stands on into patch;
// false, with the reader still on it, for a child that is not known.
bool ManifestReader::readPatchChild(ManifestPatch &patch)
{
    const QStringRef name = reader.name();
    if (name == QLatin1String("from"))
        patch.sourceSha256 = readText().trimmed().toLower();
    else if (name == QLatin1String("name"))
        patch.name = readText();
    else if (name == QLatin1String("size"))
        patch.size = readText().toLongLong(nullptr, 10);
    else if (name == QLatin1String("sha256"))
        patch.sha256 = readText().trimmed().toLower();
    else
        return false;
    return true;
}

// The text of the element the reader stands on; a child element is an error
// (what was read up to it is still returned).
QString ManifestReader::readText()
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.isEndElement())
        reader.readNext();
    return text;
}
