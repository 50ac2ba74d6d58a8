#pragma once

#include <QString>
#include <QStringList>

// What `download` was asked to do on its command line:
//   download [--close-when-done] [--proxy ADDRESS] [base address]
// besides --help and --version, read with QCommandLineParser.
struct CommandLine
{
    enum class Action {
        Run, // run the update with what follows
        ShowHelp, // print text and end at once
        ShowVersion, // print text and end at once
        Refuse, // an unknown option or a surplus argument: text says which
    };

    Action action = Action::Run;
    QString serverAddress; // the base address given, or empty for the server table's
    QString proxy; // --proxy's address
    bool proxyGiven = false;
    bool closeWhenDone = false;
    QString text; // the help, the version or why the line was refused
};

// arguments as QCoreApplication::arguments() gives them (program first);
// needs a QCoreApplication.
CommandLine parseCommandLine(const QStringList &arguments);
