#pragma once

#include <QString>

// Installs what the staging folder holds over the application folder
// (renamed into place: the staging folder lies inside it)
// appFolder (absolute, no final "/"), empties the staging folder (its folders
// stay) and removes old copies of the main program from appFolder.
// Failures of single files are not reported.
void installStaged(const QString &appFolder);
