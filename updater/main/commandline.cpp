// The updater's command line, read with QCommandLineParser.

#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

// The checks run in order and the first that matches decides: a parse error, help, version, then
// surplus arguments. Only a line that passes them all keeps the default action Run and gets its
// values filled in.
CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Updates the application suite in the working folder from its update server."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption closeWhenDone(
        QStringLiteral("close-when-done"), QStringLiteral("Close the window once the update has ended; the exit code says how it ended."));
    const QCommandLineOption proxy(QStringLiteral("proxy"),
        QStringLiteral("Go through this proxy (http://host:port, socks5h://host:port, with user:password@ where needed), \"direct\" "
                       "for none, or \"user:password@system\" for the system's with that account, instead of the settings "
                       "file's or the system's."),
        QStringLiteral("address"));
    parser.addOption(closeWhenDone);
    parser.addOption(proxy);
    parser.addPositionalArgument(QStringLiteral("server"),
        QStringLiteral("The update server's base address, ending in \"/\", instead of the one config/servers.txt names."),
        QStringLiteral("[server]"));

    CommandLine line;
    // parse() only reports an error, where process() would print it and end the program itself,
    // leaving nothing for showCommandLineText to show.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Refuse;
        line.text = parser.errorText();
        return line;
    }
    // --help-all too (Qt's own options are not the user's business here).
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.action = CommandLine::Action::ShowHelp;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    // Checked after help and version, so "--help a b" still shows the help, while "a b" alone is
    // refused with both arguments in the text.
    if (positional.size() > 1) {
        line.action = CommandLine::Action::Refuse;
        line.text = QStringLiteral("Only one server address can be given, not: %1").arg(positional.join(QLatin1Char(' ')));
        return line;
    }
    // value(0) is an empty string when no address was given, which makes runUpdater ask the server
    // table.
    line.serverAddress = positional.value(0);
    line.closeWhenDone = parser.isSet(closeWhenDone);
    // Kept apart from the address because value() is empty both without the option and for --proxy
    // "": only the second overrides the settings file.
    line.proxyGiven = parser.isSet(proxy);
    line.proxy = parser.value(proxy);
    return line;
}
