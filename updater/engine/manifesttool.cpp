// For publishers: writes the manifest of a release folder.
//   manifest-tool <release folder> <manifest file>

#include "manifestwriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: manifest-tool <release folder> <manifest file>\n");
        return 2;
    }
    ManifestWriter writer;
    writer.setReleaseFolder(arguments.at(1));
    if (!writer.writeFile(arguments.at(2))) {
        std::fprintf(stderr, "manifest-tool: could not write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
