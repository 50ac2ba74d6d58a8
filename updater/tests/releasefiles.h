// An application folder's files compared with the old and the new release,
// for tests that cut an update short and check what the folder holds.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

using Files = QMap<QString, QByteArray>;

// The old and the new release of the application folder, outside cache/.
struct Release
{
    Files oldFiles;
    Files newFiles;
};

// The files below folder and their bytes, the self-replacement script left
// aside; cache/ only withCache.
Files filesBelow(const QString &folder, bool withCache);

// How many files are old, new or neither, and which ones are torn, old or
// missing: a failure's explanation.
QString describe(const Files &files, const Release &release);
