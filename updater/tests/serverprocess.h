#pragma once

#include <QList>
#include <QStringList>
#include <QTimer>
#ifdef Q_OS_WIN
#include <QTcpSocket>
#else
#include <QProcess>
#endif

class QIODevice;

// A test server script (ftpserver.py, webserver.py) as a child process: it
// prints the ports it listens on, alone on its first line, once it is ready.
// stop() or the destructor ends it. Under Wine, where a Windows program
// cannot start a Linux one as its child, tests/serverbroker.py starts it
// (win32serverprocess.cpp).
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
    // Generous: the web server makes its test CA and certificates first.
    static constexpr int StartTimeoutMs = 30000;
    static constexpr int StopTimeoutMs = 5000;

    // The ports on the first line that comes from the server; empty when
    // none comes in time or the line holds something else.
    static QList<int> readPorts(QIODevice &server);

#ifdef Q_OS_WIN
    QTcpSocket broker; // the server lives as long as this connection
#else
    QProcess process;
#endif
    QString lastScript;
    QStringList lastArguments;
    QTimer restart; // the end of an outage
};
