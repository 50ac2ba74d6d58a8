// Reading a release manifest into rows.

#include "manifestreader.h"

bool ManifestReader::read(const QByteArray &data, const QString &wrongRootText)
{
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

void ManifestReader::readFileList()
{
    readChildren([this] {
        if (reader.name() == QLatin1String("entry"))
            readEntry(0);
        else
            skipElement();
    });
}

void ManifestReader::readEntry(int depth)
{
    // The row exists from its start tag on, so a document that breaks off
    // inside it still leaves it.
    const int row = readRows.size();
    readRows.append({depth, QString(), QString()});
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString info = attributes.value(QLatin1String("info")).toString();
    const QString dir = attributes.value(QLatin1String("dir")).toString();
    readRows[row].label = dir.isEmpty() ? info : dir;

    readChildren([this, row, depth] {
        const QStringRef name = reader.name();
        if (name == QLatin1String("entry") || name == QLatin1String("file"))
            readEntry(depth + 1);
        else if (name == QLatin1String("name"))
            readRows[row].label = readText();
        else if (name == QLatin1String("size"))
            readRows[row].sizeText = readText();
        else
            skipElement();
    });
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

void ManifestReader::skipElement()
{
    readChildren([this] { skipElement(); });
}

// Walks the children of the element the reader stands on, handing each child
// element to onStartElement (which must read past it), and stops after the
// element's end.
void ManifestReader::readChildren(const std::function<void()> &onStartElement)
{
    reader.readNext();
    while (!reader.atEnd()) {
        if (reader.isEndElement()) {
            reader.readNext();
            return;
        }
        if (reader.isStartElement())
            onStartElement();
        else
            reader.readNext();
    }
}
