#pragma once

#include <QString>

// The order of product versions. Versions made of dotted decimal numbers
// ("2.10.0") are compared field by field as numbers, a missing field counting
// as 0, so 2.10.0 comes after 2.9.0 and 2.9 equals 2.9.0. Any other pair is
// compared as text, character by character, as versions were compared before
// numbers were understood (an empty installed version is older than any
// release version).

// Negative, zero or positive as a comes before, equals or comes after b.
int compareVersions(const QString &a, const QString &b);

// Whether the release version is newer than the installed one; only a newer
// release replaces the installed program.
bool isNewerVersion(const QString &release, const QString &installed);
