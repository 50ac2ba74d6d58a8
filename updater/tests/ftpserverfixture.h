#pragma once

#include "serverprocess.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

// The test FTP server (ftpserver.py) as a child process on 127.0.0.1.
// start() launches it on a free port and returns its base address with the
// user and password in it, ending in "/"; stop() or the destructor ends it.
// Starting again first stops the running one.
class FtpServerFixture
{
public:
    // How the server sends a file (see ftpserver.py for the figures).
    enum Pace {
        Normal, // at full speed
        Slow, // small chunks separated by pauses shorter than the stall limit
        Stall, // one chunk, then silence with the transfer left open
        Delay, // silence longer than the stall limit, then the whole file
    };

    static const QString User;
    static const QString Password;

    FtpServerFixture() = default;
    ~FtpServerFixture();
    FtpServerFixture(const FtpServerFixture &) = delete;
    FtpServerFixture &operator=(const FtpServerFixture &) = delete;

    // Serves root read-only; files named in paces (by file name, in any
    // folder) are sent with that pace; serverOptions go to ftpserver.py as
    // they are (e.g. "--no-epsv"). Returns the base address, or an empty
    // string when the server did not start.
    QString start(const QString &root, const QMap<QString, Pace> &paces = {}, const QStringList &serverOptions = {});
    // A server that accepts connections and never answers.
    QString startSilent();
    void stop();

    int port() const { return serverPort; }
    // Successful logins since the server started.
    int logins() const;
    // Bytes of files sent since the server started, as its transfer log counts them.
    qint64 bytesSent() const;

private:
    QString launch(const QStringList &arguments);

    ServerProcess process;
    QTemporaryDir logFolder;
    int serverPort = 0;
};
