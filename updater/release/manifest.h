#pragma once

#include <QList>
#include <QString>

// A patch listed under a file: it turns the earlier copy whose SHA-256 is
// sourceSha256 into the listed file (binarypatch.h).
struct ManifestPatch
{
    QString sourceSha256; // lower-case hex, like every hash a manifest carries
    QString name; // on the server, relative to the update location like file names
    qint64 size = 0; // 0 when the text is no number
    QString sha256;
};

// One `entry` or `file` element of a manifest as read, in document order
// (parents before their children).
struct ManifestItem
{
    int depth = 0; // 0 for an `entry` directly below `fileList`
    QString label; // the `info` attribute, then `dir`, then a `name` child's text
    QString sizeText; // a `size` child's text exactly as written
    QString sha256; // a `sha256` child's text, empty without one
    QList<ManifestPatch> patches; // its `patch` children, when the reader takes them
};

// One file of a release as the update needs it.
struct ManifestFile
{
    QString name; // path relative to the application folder, "/" between levels
    qint64 size = 0; // listed length in bytes; 0 when the text is no number
    QString sha256; // listed SHA-256 in lower-case hex; empty when none is listed
    QList<ManifestPatch> patches; // ways to make it from an earlier copy instead of fetching it whole
};

// A release: the label of its first row and every later row taken as a file.
struct Manifest
{
    bool hasReleaseRow = false; // false when the manifest has no row at all
    QString releaseLabel; // for example "[2.2.9]"
    QList<ManifestFile> files;

    static Manifest fromRows(const QList<ManifestItem> &rows);

    // What follows the label's first "[" up to the next "]" (to the end when
    // none follows; empty without "[").
    QString releaseVersion() const;
};
