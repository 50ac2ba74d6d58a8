#pragma once

#include <QCoreApplication>
#include <QString>
#include <QXmlStreamReader>

class QByteArray;
class QTreeWidget;
class QTreeWidgetItem;

// Reads a release manifest into the rows of a tree widget (one top-level row
// per release, one child row per file: column 0 the name or label, column 1
// the size as written) and writes the manifest of a release folder.
// One object serves one parse: the reader keeps its position and error state.
class QtXML
{
    Q_DECLARE_TR_FUNCTIONS(QtXML)

public:
    explicit QtXML(QTreeWidget *tree);
    ~QtXML() = default;

    QtXML(const QtXML &) = delete;
    QtXML &operator=(const QtXML &) = delete;

    // Parses a manifest held in memory and appends its rows to the tree.
    bool readData(const QByteArray &data);
    // The same for a manifest file.
    bool readFile(const QString &fileName);
    // Writes the manifest of the release folder to fileName: every file with
    // its size and SHA-256 (see releasefolder.h for what is listed).
    bool writeFile(const QString &fileName);

    // The folder writeFile lists, made absolute and ending in "/". It starts
    // as the working folder.
    void setReleaseFolder(const QString &folder);
    QString releaseFolder() const { return releaseFolderPath; }

    // Why the last parse failed, for callers that want to show or log it.
    QString errorString() const { return reader.errorString(); }

private:
    void readDocument(const QString &wrongRootText);
    void readFileList();
    QTreeWidgetItem *newRow(QTreeWidgetItem *parent);
    void readColumnText(QTreeWidgetItem *item, int column);

    QTreeWidget *tree;
    QXmlStreamReader reader;
    QString releaseFolderPath;
};
