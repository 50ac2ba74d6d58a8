#pragma once

#include <QByteArray>
#include <QString>

// The current user's proxy settings of Windows (those of Internet Options,
// which WinHTTP reads) for the life of this object: a fixed proxy with its
// bypass list, or a PAC file's address. The destructor puts back what was
// set before.
class WindowsProxySettings
{
public:
    // proxy "host:port" (empty for none) with bypass "<local>;*.example.com"
    // style; pacAddress the address of a PAC file (empty for none).
    WindowsProxySettings(const QString &proxy, const QString &bypass, const QString &pacAddress);
    ~WindowsProxySettings();
    WindowsProxySettings(const WindowsProxySettings &) = delete;
    WindowsProxySettings &operator=(const WindowsProxySettings &) = delete;

    bool isSet() const { return set; }

private:
    QByteArray before;
    bool existedBefore = false;
    bool set = false;
};
