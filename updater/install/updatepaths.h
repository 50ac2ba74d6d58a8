#pragma once

#include <QString>

// Where an update keeps things, relative to the application folder, and what
// it fetches first from the update location.
inline const QString ManifestName = QStringLiteral("QNAPP.xml");
// Every fetched file except the updater's own program waits here until it is installed.
inline const QString StagingFolder = QStringLiteral("cache/update_temp/");
// The fetched copy of the updater's own program waits here for the self-replacement script.
inline const QString CacheFolder = QStringLiteral("cache/");
// Old files wait here, under their own names, until an installation is complete.
inline const QString BackupFolder = QStringLiteral("cache/backup/");
// What an installation changes, kept until it is complete (installjournal.h).
inline const QString InstallJournalName = QStringLiteral("cache/install.journal");
