#pragma once

#include <QString>
#include <QStringList>

// Installs staged files into the application folder appFolder (absolute):
// each name's complete staged copy (appFolder/cache/update_temp/<name>) is
// renamed over its target, so no target is ever half-written. A target
// marked read-only is not replaced, on every system alike. The targets it
// replaces are first moved to appFolder/cache/backup/; if any file cannot
// be installed, every file replaced or added in this run is put back as it
// was, the staged files return to staging for the next run, and the name
// that failed is returned. On success the backups are removed, old copies
// of the main program are deleted, and an empty string is returned.
QString installStaged(const QString &appFolder, const QStringList &names);
