#pragma once

#include "manifest.h"

#include <QList>
#include <QString>

// Installs the staged files into the application folder appFolder
// (absolute), all or nothing even when the process is killed or the power
// fails on the way. A listed SHA-256 is taken as the staged copy's (it was
// checked when the file was staged); copies without one are hashed here.
// Each complete staged copy (appFolder/cache/update_temp/<name>)
// is renamed over its target in one step, so a target always holds its old
// file or the whole new one; the old file keeps a second name in
// appFolder/cache/backup/ for the undo. Before the first change, a journal
// (installjournal.h) lists every change and is on the disk; it goes only
// when the last change and the clean-up are done.
//
// A target marked read-only, or that is no file, is not replaced, on every
// system alike, and nothing is changed. If a file cannot be installed, every
// file replaced or added is put back as it was, the staged files return to
// staging for the next run, and the name that failed is returned. On success
// the backups and whatever else is in the staging folder (its folders stay)
// are removed, old copies of the main program are deleted, and an empty
// string is returned. With outOfSpace, a failure says there whether it came
// from a full volume.
//
// The updater's own program, staged as appFolder/cache/<program>, belongs to
// the installation too, but only the self-replacement script replaces it,
// once the updater has ended: the journal, rewritten to that one file, stays
// until then.
QString installStaged(const QString &appFolder, const QList<ManifestFile> &files, bool *outOfSpace = nullptr);

// Run at every start before anything else: an installation that was cut
// off, as its journal shows, is finished when every new file is there and
// matches its SHA-256 (staged or already in place), and undone otherwise,
// so that the folder holds either the whole old release or the whole new
// one. Where a running program's file can be replaced (not on Windows), the
// updater's own program waiting for the script is renamed into place too.
// Backups and temporary files of an interrupted run are cleaned up. True
// when an installation was finished: the new release is now in place.
bool finishInterruptedInstallation(const QString &appFolder);
