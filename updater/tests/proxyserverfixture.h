#pragma once

#include "serverprocess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A test proxy (proxyserver.py: tinyproxy or dante on 127.0.0.1) as a child
// process. stop() or the destructor ends it; starting again first stops the
// running one.
class ProxyServerFixture
{
public:
    enum Kind {
        Http, // tinyproxy, behind Basic authentication for User and Password
        Socks5, // dante, without authentication
    };

    static const QString User;
    static const QString Password;

    ProxyServerFixture() = default;
    ~ProxyServerFixture();
    ProxyServerFixture(const ProxyServerFixture &) = delete;
    ProxyServerFixture &operator=(const ProxyServerFixture &) = delete;

    // False when the proxy did not start.
    bool start(Kind kind);
    void stop();

    // The proxy's address for the updater, with password for an HTTP proxy
    // (e.g. User's real one, or a wrong one).
    QString address(const QString &password = Password) const;
    int port() const { return proxyPort; }
    // Whether the proxy carried anything to that port of 127.0.0.1 (or localhost).
    bool carried(int port) const;

private:
    ServerProcess process;
    std::unique_ptr<QTemporaryDir> state;
    Kind kind = Http;
    int proxyPort = 0;
};
