// For publishers: writes the manifest of a release folder, and with earlier
// releases given, the patches that update their files.
//   manifest-tool [--previous <earlier release folder>]... <release folder> <manifest file>

#include "manifestwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption previous(QStringLiteral("previous"),
        QStringLiteral("An earlier release: its files that differ get patches to this release (repeatable)."), QStringLiteral("folder"));
    parser.addOption(previous);
    parser.addPositionalArgument(QStringLiteral("release"), QStringLiteral("The release folder."));
    parser.addPositionalArgument(QStringLiteral("manifest"), QStringLiteral("The manifest file to write."));
    if (!parser.parse(app.arguments()) || parser.positionalArguments().size() != 2) {
        std::fprintf(stderr, "usage: manifest-tool [--previous <earlier release folder>]... <release folder> <manifest file>\n");
        return 2;
    }
    const QStringList arguments = parser.positionalArguments();
    // A mistyped earlier release would silently give no patches.
    for (const QString &folder : parser.values(previous)) {
        if (!QFileInfo(folder).isDir()) {
            std::fprintf(stderr, "manifest-tool: no such folder: %s\n", qPrintable(folder));
            return 2;
        }
    }
    ManifestWriter writer;
    writer.setReleaseFolder(arguments.at(0));
    writer.setPreviousFolders(parser.values(previous));
    if (!writer.writeFile(arguments.at(1))) {
        std::fprintf(stderr, "manifest-tool: could not write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
