#pragma once

#include <QString>
#include <QStringList>

// The update servers' base addresses, installed beside the settings as
// "config/servers.txt": one ftp://, http:// or https:// address per line,
// ending in "/", the first line entry 0 and the second entry 1. Empty lines
// and lines starting with "#" are not entries; surrounding white space is
// dropped.
class ServerTable
{
public:
    static const QString DefaultFileName;

    explicit ServerTable(const QString &fileName = DefaultFileName);

    // The address at index, or an empty string when the table has no such entry.
    QString entry(int index) const;

private:
    QStringList entries;
};
