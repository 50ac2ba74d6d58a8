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

// Rows nested deeper than this (entries and files inside each other) make
// the manifest unreadable: a real manifest has two levels, and a tree of
// rows is torn down recursively.
const int MaxRowDepth = 64;

// Every release written carries this label.
const QString ReleaseLabel = QStringLiteral("[2.2.9]");
// The signature minisign writes beside a file.
const QString SignatureSuffix = QStringLiteral(".minisig");

// The XML reader compares every attribute of a tag with every other one, so
// a tag with 100 000 attributes keeps it busy for minutes. Between two "<"
// a manifest has a handful of "="; more than this many refuse it unread.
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
    if (hasOversizedTag(data)) {
        reader.raiseError(tr("清单中有标记带超过%1个属性").arg(MaxEqualsSignsPerTag));
        showError(tr("未能解析更新配置"));
        return false;
    }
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

// One loop over the whole fileList element. Open rows are kept on a list
// and skipped elements are only counted, so however deeply the input nests
// it costs no stack; only the rows themselves are bounded in depth.
void QtXML::readFileList()
{
    QList<QTreeWidgetItem *> openRows = {tree->invisibleRootItem()}; // the first stands for fileList
    int skippedDepth = 0;
    reader.readNext();
    while (!reader.atEnd()) {
        if (reader.isEndElement()) {
            reader.readNext();
            if (skippedDepth > 0) {
                --skippedDepth;
                continue;
            }
            openRows.removeLast();
            if (openRows.isEmpty())
                return;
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
        const bool inFileList = openRows.size() == 1;
        if (name == QLatin1String("entry") || (!inFileList && name == QLatin1String("file"))) {
            if (openRows.size() > MaxRowDepth) {
                reader.raiseError(tr("清单中的条目嵌套超过%1层").arg(MaxRowDepth));
                return;
            }
            openRows << newRow(openRows.last());
            reader.readNext();
        } else if (!inFileList && name == QLatin1String("name")) {
            readColumnText(openRows.last(), 0);
        } else if (!inFileList && name == QLatin1String("size")) {
            readColumnText(openRows.last(), 1);
        } else {
            skippedDepth = 1;
            reader.readNext();
        }
    }
}

// A row for the entry or file element the reader stands on, labelled by its
// info attribute and then its dir attribute (so dir wins).
QTreeWidgetItem *QtXML::newRow(QTreeWidgetItem *parent)
{
    auto *item = new QTreeWidgetItem(parent);
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString info = attributes.value(QLatin1String("info")).toString();
    if (!info.isEmpty())
        item->setText(0, info);
    const QString dir = attributes.value(QLatin1String("dir")).toString();
    if (!dir.isEmpty())
        item->setText(0, dir);
    return item;
}

void QtXML::readColumnText(QTreeWidgetItem *item, int column)
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.isEndElement())
        reader.readNext();
    item->setText(column, text);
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
