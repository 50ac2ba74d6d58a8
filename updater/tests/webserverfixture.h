#pragma once

#include "serverprocess.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The test web server (webserver.py: nginx on 127.0.0.1 with a test CA made
// at start) as a child process, serving one folder over HTTP and HTTPS to one
// user with a password. stop() or the destructor ends it; starting again
// first stops the running one.
class WebServerFixture
{
public:
    // What the HTTPS side presents (see webserver.py).
    enum Certificate { Good, Expired, WrongHost, UnknownCa, Revoked, RevocationUnreachable };

    static const QString User;
    static const QString Password;

    WebServerFixture() = default;
    ~WebServerFixture();
    WebServerFixture(const WebServerFixture &) = delete;
    WebServerFixture &operator=(const WebServerFixture &) = delete;

    // Serves root; files named in stalled (by file name, in any folder) send
    // nothing; redirects maps a path below root to the full address it
    // redirects to, in which {http_port} and {https_port} stand for the
    // server's own ports. False when the server did not start.
    bool start(
        const QString &root, Certificate certificate = Good, const QStringList &stalled = {}, const QMap<QString, QString> &redirects = {});
    void stop();
    // The server goes away (its connections dropped, new ones refused) and
    // comes back on the same ports, with the same certificate, after ms.
    void outage(int ms);

    // Base addresses with the user and password in them, ending in "/".
    QString httpBase() const;
    QString httpsBase() const;
    // The CA certificate that issued a Good server certificate.
    QString caCertificatePath() const;
    // How many connections the requests so far came over.
    int connections() const;
    // The protocols of the requests so far ("HTTP/1.1", "HTTP/2.0").
    QStringList protocols() const;
    // Bytes of bodies sent so far, as the access log counts them.
    qint64 bytesSent() const;

private:
    QList<QList<QByteArray>> accessLog() const;

    ServerProcess process;
    std::unique_ptr<QTemporaryDir> state;
    int httpPort = 0;
    int httpsPort = 0;
};
