#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The power-cut file system (powercutfs.cpp) mounted over a folder: what
// the folder holds lives in a backing folder, and the file system counts,
// cuts or fills up as its options say (--cut-at N, --full-at KIND:TEXT:K).
// The destructor always unmounts, also after a failed test.
class PowerCutMount
{
public:
    PowerCutMount(const QString &backing, const QString &mountPoint, const QStringList &options = {});
    ~PowerCutMount();
    PowerCutMount(const PowerCutMount &) = delete;
    PowerCutMount &operator=(const PowerCutMount &) = delete;

    bool isMounted() const { return mounted; }

    // Unmounts; after a cut, the backing folder then holds what was
    // durable. The file system's log: one change a line ("N kind paths"),
    // "cut N kind path" where the power went, "end N" last.
    QStringList unmount();

    // Whether powercutfs can run here (FUSE and root).
    static bool isAvailable();

private:
    QProcess process;
    QString mountPoint;
    QString logPath;
    bool mounted = false;
};
