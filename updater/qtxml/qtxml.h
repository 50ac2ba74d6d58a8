#pragma once

#include "manifestwriter.h"

#include <QCoreApplication>
#include <QString>

class QByteArray;
class QTreeWidget;
class ManifestReader;

// Shows a release manifest in the rows of a tree widget (one top-level row
// per release, one child row per file: column 0 the name or label, column 1
// the size as written) with an error box when it cannot be read, and writes
// the manifest of a release folder. The reading and writing themselves are
// the update engine's (ManifestReader, ManifestWriter).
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
    // Writes the manifest of the release folder to fileName.
    bool writeFile(const QString &fileName);

    // The folder writeFile lists, made absolute and ending in "/". It starts
    // as the working folder.
    void setReleaseFolder(const QString &folder) { writer.setReleaseFolder(folder); }
    QString releaseFolder() const { return writer.releaseFolder(); }

    // Why the last parse failed, for callers that want to show or log it.
    QString errorString() const { return lastError; }

private:
    void appendRows(const ManifestReader &reader);

    QTreeWidget *tree;
    ManifestWriter writer;
    QString lastError;
};
