#pragma once

#include "serverprocess.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <memory>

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
        Cut, // the first transfer of the file: half of it, then the data connection drops
    };
    // FTPS: with TLS asked for (AUTH TLS, ftpes://), or from the first byte (ftps://).
    enum Tls { ExplicitTls, ImplicitTls };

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
    // The same over FTPS; the base address is ftpes:// or ftps://.
    QString startTls(const QString &root, Tls tls, const QMap<QString, Pace> &paces = {});
    // A server that accepts connections and never answers.
    QString startSilent();
    void stop();
    // The server goes away (its connections dropped, new ones refused) and
    // comes back on the same port after ms, counting on in bytesSent().
    void outage(int ms);

    int port() const { return serverPort; }
    // Successful logins since the server started.
    int logins() const;
    // Bytes the server has sent in the file transfers that have ended.
    qint64 bytesSent() const;
    // The CA certificate that issued an FTPS server's certificate.
    QString caCertificatePath() const;

private:
    QString launch(const QStringList &arguments, const QString &scheme = QStringLiteral("ftp"));
    QStringList paceArguments(const QMap<QString, Pace> &paces) const;

    ServerProcess process;
    QTemporaryDir logFolder;
    std::unique_ptr<QTemporaryDir> tlsState;
    int serverPort = 0;
};
