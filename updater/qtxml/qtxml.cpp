#include "qtxml.h"

#include "releasefolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QXmlStreamWriter>

namespace {

// Every release written carries this label.
const QString ReleaseLabel = QStringLiteral("[2.2.9]");
// The signature minisign writes beside a file.
const QString SignatureSuffix = QStringLiteral(".minisig");

void showError(const QString &text)
{
    QMessageBox::critical(nullptr, QtXML::tr("错误"), text);
}

void logWriteFailure(const QFile &file)
{
    qDebug() << QtXML::tr("错误：无法写入文件：") << file.errorString();
}

} // namespace

QtXML::QtXML(QTreeWidget *tree) : tree(tree)
{
    setReleaseFolder(QDir::currentPath());
}

void QtXML::setReleaseFolder(const QString &folder)
{
    releaseFolderPath = QDir(folder).absolutePath();
    if (!releaseFolderPath.endsWith(QLatin1Char('/')))
        releaseFolderPath += QLatin1Char('/');
}

bool QtXML::readData(const QByteArray &data)
{
    reader.addData(data);
    readDocument(tr("更新配置不是一个有效的数据"));
    if (reader.hasError()) {
        showError(tr("未能解析更新配置"));
        return false;
    }
    return true;
}

bool QtXML::readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showError(tr("不能读取文件%1").arg(fileName));
        return false;
    }
    reader.setDevice(&file);
    readDocument(tr("不是一个有效的书文件"));
    file.close();
    // The reader must not keep a device that is about to go away; dropping it
    // resets the reader, so its error is raised again.
    const bool failed = reader.hasError();
    const QString failure = reader.errorString();
    reader.setDevice(nullptr);
    if (failed) {
        reader.raiseError(failure);
        showError(tr("未能解析文件%1").arg(fileName));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        showError(tr("不能读取文件%1").arg(fileName));
        return false;
    }
    return true;
}

void QtXML::readDocument(const QString &wrongRootText)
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

void QtXML::readFileList()
{
    readChildren([this] {
        if (reader.name() == QLatin1String("entry"))
            readEntry(tree->invisibleRootItem());
        else
            skipElement();
    });
}

void QtXML::readEntry(QTreeWidgetItem *parent)
{
    auto *item = new QTreeWidgetItem(parent);
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString info = attributes.value(QLatin1String("info")).toString();
    if (!info.isEmpty())
        item->setText(0, info);
    const QString dir = attributes.value(QLatin1String("dir")).toString();
    if (!dir.isEmpty())
        item->setText(0, dir);

    readChildren([this, item] {
        const QStringRef name = reader.name();
        if (name == QLatin1String("entry") || name == QLatin1String("file"))
            readEntry(item);
        else if (name == QLatin1String("name"))
            readColumnText(item, 0);
        else if (name == QLatin1String("size"))
            readColumnText(item, 1);
        else
            skipElement();
    });
}

void QtXML::readColumnText(QTreeWidgetItem *item, int column)
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.isEndElement())
        reader.readNext();
    item->setText(column, text);
}

void QtXML::skipElement()
{
    readChildren([this] { skipElement(); });
}

// Walks the children of the element the reader stands on, handing each child
// element to onStartElement (which must read past it), and stops after the
// element's end.
void QtXML::readChildren(const std::function<void()> &onStartElement)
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

bool QtXML::writeFile(const QString &fileName)
{
    // The manifest and its signature may be written into the release folder
    // itself; they describe the release and are not part of it.
    const ReleaseListing listing = listReleaseFolder(releaseFolderPath, {fileName, fileName + SignatureSuffix});
    for (const QString &name : listing.skipped)
        qDebug() << tr("未列出（链接或不可读）：") << name;
    if (!listing.complete) {
        qDebug() << tr("错误：无法读取发布文件夹：") << releaseFolderPath;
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
    writer.writeAttribute(QStringLiteral("dir"), ReleaseLabel);
    for (const ReleaseFile &release : listing.files) {
        qDebug() << release.name << ": " << release.size;
        writer.writeStartElement(QStringLiteral("file"));
        writer.writeTextElement(QStringLiteral("name"), release.name);
        writer.writeTextElement(QStringLiteral("size"), QString::number(release.size));
        writer.writeTextElement(QStringLiteral("sha256"), release.sha256);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();

    file.close();
    if (file.error() != QFileDevice::NoError) {
        logWriteFailure(file);
        return false;
    }
    return true;
}
