// The release manifest as the update uses it.

#include "manifest.h"

Manifest Manifest::fromRows(const QList<ManifestItem> &rows)
{
    Manifest manifest;
    if (rows.isEmpty())
        return manifest;
    manifest.hasReleaseRow = true;
    manifest.releaseLabel = rows.first().label;
    // Row 0 supplies only the label. Depth is not looked at, so a second entry and its children
    // all become files too.
    for (int i = 1; i < rows.size(); ++i) {
        const ManifestItem &row = rows.at(i);
        manifest.files.append({row.label, row.sizeText.toLongLong(nullptr, 10), row.sha256.trimmed().toLower(), row.patches});
    }
    return manifest;
}

QString Manifest::releaseVersion() const
{
    const int open = releaseLabel.indexOf(QLatin1Char('['));
    if (open < 0)
        return QString();
    const int close = releaseLabel.indexOf(QLatin1Char(']'), open + 1);
    // For "[2.2.9]" open is 0 and close 6, which gives 5 characters from index 1; a length of -1
    // takes the rest.
    return releaseLabel.mid(open + 1, close < 0 ? -1 : close - open - 1);
}
