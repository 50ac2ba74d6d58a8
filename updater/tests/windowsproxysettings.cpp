/*
 * Replaces the current user's stored connection settings in the registry while a
 * WindowsProxySettings object lives. The constructor saves the old bytes, then writes a value
 * built from its three arguments. The destructor writes the old bytes back, or deletes the value
 * if there was none. Each opens the key for itself, so no handle stays open in between.
 */
#include "windowsproxysettings.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QtEndian>

namespace {

const wchar_t ConnectionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t SettingsValue[] = L"DefaultConnectionSettings";

// The flags of the settings' header.
const quint32 DirectFlag = 0x1;
const quint32 ProxyFlag = 0x2;
const quint32 PacFlag = 0x4;

// The open Connections key, closed with this object.
class ConnectionsKeyHandle
{
public:
    ConnectionsKeyHandle()
    {
        // Opens the key if it exists and creates it otherwise, so a missing key is no failure.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, ConnectionsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            key = nullptr;
    }
    ~ConnectionsKeyHandle()
    {
        if (key)
            RegCloseKey(key);
    }
    ConnectionsKeyHandle(const ConnectionsKeyHandle &) = delete;
    ConnectionsKeyHandle &operator=(const ConnectionsKeyHandle &) = delete;

    HKEY get() const { return key; }

private:
    HKEY key = nullptr;
};

void appendNumber(QByteArray &bytes, quint32 number)
{
    char little[4];
    qToLittleEndian(number, little);
    bytes.append(little, 4);
}

void appendText(QByteArray &bytes, const QString &text)
{
    const QByteArray latin = text.toLatin1();
    // The length counts Latin-1 bytes without a terminator: "host:8080" gives 9, then nine
    // characters, and an empty text is four zero bytes.
    appendNumber(bytes, quint32(latin.size()));
    bytes += latin;
}

// The binary value Internet Options writes: a header (version, a change
// counter, the flags), the proxy, the bypass list and the PAC file's
// address, each a length and its characters, then fields on automatic
// detection, left empty here.
QByteArray settingsValue(const QString &proxy, const QString &bypass, const QString &pacAddress)
{
    QByteArray bytes;
    appendNumber(bytes, 0x46);
    appendNumber(bytes, 1);
    // The direct flag is always there: a proxy alone gives 0x3, a PAC address alone 0x5, neither
    // 0x1.
    appendNumber(bytes, DirectFlag | (proxy.isEmpty() ? 0 : ProxyFlag) | (pacAddress.isEmpty() ? 0 : PacFlag));
    appendText(bytes, proxy);
    appendText(bytes, bypass);
    appendText(bytes, pacAddress);
    bytes += QByteArray(32, '\0');
    return bytes;
}

bool writeValue(HKEY key, const QByteArray &bytes)
{
    return RegSetValueExW(key, SettingsValue, 0, REG_BINARY, reinterpret_cast<const BYTE *>(bytes.constData()), DWORD(bytes.size()))
        == ERROR_SUCCESS;
}

} // namespace

WindowsProxySettings::WindowsProxySettings(const QString &proxy, const QString &bypass, const QString &pacAddress)
{
    const ConnectionsKeyHandle key;
    if (!key.get())
        return;
    DWORD size = 0;
    // Without a buffer the query reports only the size, which before needs ahead of the second
    // query.
    existedBefore = RegQueryValueExW(key.get(), SettingsValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    if (existedBefore) {
        before.resize(int(size));
        existedBefore
            = RegQueryValueExW(key.get(), SettingsValue, nullptr, nullptr, reinterpret_cast<BYTE *>(before.data()), &size) == ERROR_SUCCESS;
    }
    set = writeValue(key.get(), settingsValue(proxy, bypass, pacAddress));
}

WindowsProxySettings::~WindowsProxySettings()
{
    const ConnectionsKeyHandle key;
    // If the constructor's write failed, the old value still stands and nothing is restored.
    if (!set || !key.get())
        return;
    if (existedBefore)
        writeValue(key.get(), before);
    else
        RegDeleteValueW(key.get(), SettingsValue);
}
