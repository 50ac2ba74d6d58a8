#pragma once

#include <QDir>
#include <QString>

// Recursive folder copy and emptying, used to install a staged release.
// Both list folders with QDir's default settings: hidden and system entries
// are left alone.

// Copies every file below fromDir to the same place below toDir, creating
// folders one level at a time (toDir's parent must exist). With
// coverFileIfExist an existing target file is removed first; otherwise it
// stops the copy. Stops at the first failure and returns false; nothing
// already copied is rolled back.
bool copyFolderOver(const QDir &fromDir, const QDir &toDir, bool coverFileIfExist);

// Removes every file below path (links are removed, never followed). With
// removeDirPath the emptied folders go too, and so do parents left empty;
// the result then says whether path itself is gone. An empty path is false,
// a missing folder true.
bool emptyFolder(const QString &path, bool removeDirPath);
