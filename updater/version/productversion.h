#pragma once

#include <QString>

// The "ProductVersion" string of the "080404b0" string table of a program
// file, through the Windows version-information service on Windows and read
// straight from the file elsewhere; empty when the file has none.
QString productVersion(const QString &fileName);
