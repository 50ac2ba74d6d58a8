// Writing the manifest of a release folder.

#include "manifestwriter.h"

#include "releasefolder.h"
#include "releasepatches.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

namespace {

// Every release written carries this label.
const QString ReleaseLabel = QStringLiteral("[2.2.9]");
// The signature minisign writes beside a file.
const QString SignatureSuffix = QStringLiteral(".minisig");

void logWriteFailure(const QFile &file)
{
    qDebug() << QCoreApplication::translate("QtXML", "错误：无法写入文件：") << file.errorString();
}

} // namespace

ManifestWriter::ManifestWriter()
{
    // Goes through the setter so that the starting folder gets the same absolute form and closing
    // "/".
    setReleaseFolder(QDir::currentPath());
}

void ManifestWriter::setReleaseFolder(const QString &folder)
{
    releaseFolderPath = QDir(folder).absolutePath();
    // absolutePath gives "/srv/app" without a closing slash, but the root as "/"; the test keeps
    // the root from becoming "//".
    if (!releaseFolderPath.endsWith(QLatin1Char('/')))
        releaseFolderPath += QLatin1Char('/');
}

bool ManifestWriter::writeFile(const QString &fileName) const
{
    // The manifest and its signature may be written into the release folder
    // itself; they describe the release and are not part of it.
    const ReleaseListing listing = listReleaseFolder(releaseFolderPath, {fileName, fileName + SignatureSuffix});
    // Logged ahead of the completeness test, so the names are reported even when no manifest gets
    // written.
    for (const QString &name : listing.skipped)
        qDebug() << QCoreApplication::translate("QtXML", "未列出（链接或不可读）：") << name;
    // Returning before the open below matters: opening for writing truncates, so an incomplete
    // listing leaves an earlier manifest as it was.
    if (!listing.complete) {
        qDebug() << QCoreApplication::translate("QtXML", "错误：无法读取发布文件夹：") << releaseFolderPath;
        return false;
    }

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        logWriteFailure(file);
        return false;
    }

    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("fileList"));
    writer.writeStartElement(QStringLiteral("entry"));
    // ManifestReader makes this element the first row and Manifest::fromRows takes that row's
    // label as the release's, so it has to come before the files and carry the label in dir.
    writer.writeAttribute(QStringLiteral("dir"), ReleaseLabel);
    for (const ReleaseFile &release : listing.files) {
        qDebug() << release.name << ": " << release.size;
        writer.writeStartElement(QStringLiteral("file"));
        writer.writeTextElement(QStringLiteral("name"), release.name);
        writer.writeTextElement(QStringLiteral("size"), QString::number(release.size));
        writer.writeTextElement(QStringLiteral("sha256"), release.sha256);
        // Patches are written inside their file element because the reader attaches a patch to the
        // innermost open row. Their name, size and sha256 reuse the file's element names; only the
        // enclosing patch element keeps them from overwriting the file's own values.
        for (const ManifestPatch &patch : makeReleasePatches(releaseFolderPath, release, previousFolders)) {
            writer.writeStartElement(QStringLiteral("patch"));
            writer.writeTextElement(QStringLiteral("from"), patch.sourceSha256);
            writer.writeTextElement(QStringLiteral("name"), patch.name);
            writer.writeTextElement(QStringLiteral("size"), QString::number(patch.size));
            writer.writeTextElement(QStringLiteral("sha256"), patch.sha256);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();

    // Closing flushes what is still buffered, so the error is checked afterwards; a disk that
    // fills up in that last flush would otherwise pass as success.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        logWriteFailure(file);
        return false;
    }
    return true;
}
