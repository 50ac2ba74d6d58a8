// The tree-widget view of a release manifest and its error boxes.

#include "qtxml.h"

#include "manifestreader.h"

#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

void showError(const QString &text)
{
    QMessageBox::critical(nullptr, QtXML::tr("错误"), text);
}

} // namespace

QtXML::QtXML(QTreeWidget *tree) : tree(tree) { }

bool QtXML::readData(const QByteArray &data)
{
    ManifestReader reader(ManifestReader::Patches::Skipped); // the tree shows files only
    const bool read = reader.read(data, tr("更新配置不是一个有效的数据"));
    appendRows(reader);
    if (!read) {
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
    ManifestReader reader(ManifestReader::Patches::Skipped); // the tree shows files only
    const bool read = reader.read(&file, tr("不是一个有效的书文件"));
    file.close();
    appendRows(reader);
    if (!read) {
        showError(tr("未能解析文件%1").arg(fileName));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        showError(tr("不能读取文件%1").arg(fileName));
        return false;
    }
    return true;
}

bool QtXML::writeFile(const QString &fileName)
{
    return writer.writeFile(fileName);
}

// Rows come in pre-order with their depth; each becomes the last child of
// the latest row one level up.
void QtXML::appendRows(const ManifestReader &reader)
{
    lastError = reader.errorString();
    QList<QTreeWidgetItem *> parents {tree->invisibleRootItem()};
    for (const ManifestItem &row : reader.rows()) {
        auto *item = new QTreeWidgetItem(parents.at(row.depth));
        if (!row.label.isEmpty())
            item->setText(0, row.label);
        if (!row.sizeText.isEmpty())
            item->setText(1, row.sizeText);
        parents.erase(parents.begin() + row.depth + 1, parents.end());
        parents.append(item);
    }
}
