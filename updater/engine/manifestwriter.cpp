// Writing the manifest of a release folder.

#include "manifestwriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QXmlStreamWriter>

namespace {

// Every release written carries this label.
const QString ReleaseLabel = QStringLiteral("[2.2.9]");

void logWriteFailure(const QFile &file)
{
    qDebug() << QCoreApplication::translate("QtXML", "错误：无法写入文件：") << file.errorString();
}

} // namespace

ManifestWriter::ManifestWriter()
{
    setReleaseFolder(QDir::currentPath());
}

void ManifestWriter::setReleaseFolder(const QString &folder)
{
    // absolutePath() drops a trailing "/" except for the root folder itself, so one is added only
    // where it is missing. writeFile() cuts names by this string's length and relies on that
    // slash.
    releaseFolderPath = QDir(folder).absolutePath();
    if (!releaseFolderPath.endsWith(QLatin1Char('/')))
        releaseFolderPath += QLatin1Char('/');
}

bool ManifestWriter::writeFile(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        logWriteFailure(file);
        return false;
    }

    // The map sorts by name, so the rows do not depend on the order in which the folders were
    // listed.
    QMap<QString, qint64> sizes;
    const QList<QFileInfo> files = collectFiles(releaseFolderPath);
    int position = 0;
    for (const QFileInfo &info : files) {
        // With the folder "/rel/", 5 characters long, "/rel/bin/a.dll" becomes "bin/a.dll".
        const QString name = info.filePath().mid(releaseFolderPath.size());
        qDebug() << ++position << name << info.size();
        sizes.insert(name, info.size());
    }

    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("fileList"));
    writer.writeStartElement(QStringLiteral("entry"));
    // ManifestReader turns this attribute into the label of its first row, which
    // Manifest::fromRows() takes as the release. The file elements nested inside follow as the
    // rows after it.
    writer.writeAttribute(QStringLiteral("dir"), ReleaseLabel);
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        qDebug() << it.key() << ": " << it.value();
        writer.writeStartElement(QStringLiteral("file"));
        writer.writeTextElement(QStringLiteral("name"), it.key());
        writer.writeTextElement(QStringLiteral("size"), QString::number(it.value()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // Also closes fileList, which is still open here.
    writer.writeEndDocument();

    // Closing writes out what is still buffered, so the error is checked only afterwards: a full
    // disk may not show before this point.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        logWriteFailure(file);
        return false;
    }
    return true;
}

QList<QFileInfo> ManifestWriter::collectFiles(const QString &path) const
{
    const QDir folder(path);
    QList<QFileInfo> files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    // Hidden is not asked for here, so hidden files are listed but hidden folders are not entered.
    // Passing on absolute paths keeps the release folder's prefix on every name, which writeFile()
    // cuts off.
    const QList<QFileInfo> subfolders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &subfolder : subfolders)
        files += collectFiles(subfolder.absoluteFilePath());
    return files;
}
