#pragma once

#include <QString>

// Names in the release manifest come from the network. A name is safe when,
// taken relative to the application folder, it can only ever address a file
// inside that folder: not absolute, no drive letter, no backslash and no ".."
// component.
bool isSafeManifestName(const QString &name);
