#pragma once

#include <QString>
#include <QStringList>

// Folder trees written and read in one line per entry, relative to a root:
//   "name/"          a folder
//   "name=text"      a file holding text
//   "name@target"    a symbolic link to target
// treeOf lists hidden entries too, sorted, and gives {"<missing>"} for a
// root that does not exist.
void makeTree(const QString &root, const QStringList &entries);
QStringList treeOf(const QString &root);

// Makes a file impossible to remove, even for the superuser (the immutable
// attribute), for as long as the object lives. isLocked() is false where the
// file system does not allow it.
class UnremovableFile
{
public:
    explicit UnremovableFile(const QString &path);
    ~UnremovableFile();
    UnremovableFile(const UnremovableFile &) = delete;
    UnremovableFile &operator=(const UnremovableFile &) = delete;

    bool isLocked() const { return locked; }

private:
    bool setImmutable(bool on) const;

    QString path;
    bool locked = false;
};
