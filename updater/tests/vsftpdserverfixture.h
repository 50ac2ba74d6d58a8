#pragma once

#include "serverprocess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// vsftpd (vsftpdserver.py) as a child process on 127.0.0.1: FTPS as sites
// configure it, TLS required for logins and data and the control
// connection's TLS session reused on every data connection. Each start
// makes its own local account with a random password (the server needs
// root for that). stop() or the destructor ends it; starting again first
// stops the running one.
class VsftpdServerFixture
{
public:
    // With TLS asked for (AUTH TLS, ftpes://), or from the first byte (ftps://).
    enum Tls { ExplicitTls, ImplicitTls };

    VsftpdServerFixture() = default;
    ~VsftpdServerFixture();
    VsftpdServerFixture(const VsftpdServerFixture &) = delete;
    VsftpdServerFixture &operator=(const VsftpdServerFixture &) = delete;

    // Why this machine cannot run the server (not root, no vsftpd); empty when it can.
    static QString unavailableReason();

    // Serves root read-only; the base address (ftpes:// or ftps://, with the
    // account in it, ending in "/"), or an empty string when the server did
    // not start.
    QString start(const QString &root, Tls tls);
    void stop();

    // The CA certificate that issued the server's certificate.
    QString caCertificatePath() const;

private:
    ServerProcess process;
    std::unique_ptr<QTemporaryDir> state;
};
