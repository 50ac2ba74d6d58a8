/*
 * Reads the table once, on construction; a file that cannot be opened leaves it empty, so every
 * lookup gives an empty string.
 */
#include "servertable.h"

#include <QFile>

const QString ServerTable::DefaultFileName = QStringLiteral("config/servers.txt");

ServerTable::ServerTable(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        // Trimmed before the test, so an indented "#" line is skipped too.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            entries << line;
    }
}

QString ServerTable::entry(int index) const
{
    return entries.value(index);
}
