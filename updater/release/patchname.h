#pragma once

#include <QString>

// Patches are published beside their file, named after it and after the
// earlier copy they start from, for example "data/big.dat.from-0123456789abcdef.zpatch".
// Names of this form are reserved: a release folder's listing never takes
// such a file for a file of the release.
QString patchFileName(const QString &fileName, const QString &sourceSha256);
bool isPatchFileName(const QString &name);
