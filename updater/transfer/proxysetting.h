#pragma once

#include <QString>
#include <QUrl>

// Which proxy, if any, a transfer goes through. By default the system's
// settings: on Windows the user's (a PAC file and automatic detection
// included), elsewhere the variables http_proxy, https_proxy, ftp_proxy,
// all_proxy and no_proxy. A setting given in the settings file or on the
// command line replaces them: "direct" for none, or a proxy's address such
// as http://host:port or socks5h://host:port, with an account in it where
// the proxy wants one. "user:password@system" keeps the system's proxy and
// gives it that account (the system's settings name no account).
class ProxySetting
{
public:
    // The system's settings.
    ProxySetting() = default;
    // Empty text stands for the system's settings.
    static ProxySetting fromText(const QString &text);

    // The proxy's address for a transfer of url, for libcurl; empty for none.
    QString proxyFor(const QUrl &url) const;

private:
    bool system = true;
    QString address; // when not the system's: empty for none
    QString account; // for the system's proxy: user:password, as in an address
};
