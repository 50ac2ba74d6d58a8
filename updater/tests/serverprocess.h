#pragma once

#include <QList>
#include <QProcess>
#include <QStringList>

// A test server script (ftpserver.py, webserver.py) as a child process: it
// prints the ports it listens on, alone on its first line, once it is ready.
// stop() or the destructor ends it.
class ServerProcess
{
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Runs script with arguments (stopping a running one first) and waits for
    // its first line; the ports on it, or an empty list when it did not start.
    QList<int> start(const QString &script, const QStringList &arguments);
    void stop();
    // Stops the server now and, after ms (from the event loop), starts it
    // again as last started plus moreArguments (which keep its ports).
    void outage(int ms, const QStringList &moreArguments);

private:
    QProcess process;
    QString lastScript;
    QStringList lastArguments;
};
