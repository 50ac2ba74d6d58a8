#pragma once

// What the exit code of `download` says about how its update run ended, for
// scripts that start it (the table is in README). Another updater already
// running also exits with 0, showing nothing.
enum ExitCode : int {
    UpdateCompleted = 0, // files were installed
    AlreadyUpToDate = 1, // nothing was out of date
    UpdateTimedOut = 2, // transfers kept stalling or failing, the window was closed before the run ended, or the
                        // update was cancelled while files to replace were in use
    UpdateRefused = 3, // the login, the proxy, the server's certificate or the manifest's signature was refused
    UpdateFailed = 4, // anything else: server unreachable, manifest missing or unreadable, a file not staged or
                      // installed, no room on the disk; also an unknown command-line option
};
