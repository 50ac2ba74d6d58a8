#pragma once

#include <QByteArray>

// The root certificates the system trusts, as PEM, for a TLS library that
// is handed a bundle in place of the system's store: libcurl's Schannel
// (Windows) checks a server against a CA file alone, so the machine's roots
// (a company's inspecting proxy, an antivirus) go into that bundle beside
// the application's own. Empty where the TLS library reads the system's
// store itself (OpenSSL).
#ifdef Q_OS_WIN
QByteArray systemRootCertificates();
#else
inline QByteArray systemRootCertificates()
{
    return {};
}
#endif
