// The release manifest as the update uses it.

#include "manifest.h"

Manifest Manifest::fromRows(const QList<ManifestItem> &rows)
{
    // Without rows the manifest stays empty and hasReleaseRow false; otherwise row 0 only names
    // the release and files start at row 1.
    Manifest manifest;
    if (rows.isEmpty())
        return manifest;
    manifest.hasReleaseRow = true;
    manifest.releaseLabel = rows.first().label;
    for (int i = 1; i < rows.size(); ++i)
        manifest.files.append({rows.at(i).label, rows.at(i).sizeText.toLongLong(nullptr, 10), rows.at(i).sha256.trimmed().toLower()});
    return manifest;
}

QString Manifest::releaseVersion() const
{
    const int open = releaseLabel.indexOf(QLatin1Char('['));
    if (open < 0)
        return QString();
    // "[2.2.9]" gives open 0, close 6 and mid(1, 5), "2.2.9"; without a "]" the length -1 takes
    // the rest.
    const int close = releaseLabel.indexOf(QLatin1Char(']'), open + 1);
    return releaseLabel.mid(open + 1, close < 0 ? -1 : close - open - 1);
}
