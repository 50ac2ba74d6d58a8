#pragma once

#include <QByteArray>
#include <QString>

// The "ProductVersion" string of the Chinese (PRC), UTF-16 string table
// ("080404b0") in the version resource of a Windows program file, read
// straight from the file so that it works on every platform. Anything that
// is not a well-formed program file with that string gives an empty string:
// every offset and size read from the file is checked before use.
QString readProductVersion(const QString &fileName);

// The same for a program file already in memory.
QString productVersionFromImage(const QByteArray &image);
