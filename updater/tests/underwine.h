#pragma once

#ifdef Q_OS_WIN
// Without the old winsock.h, which the test's network headers would meet
// before winsock2.h.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

// Whether the test runs under Wine, where a few things differ from Windows
// and are only checked on Windows itself:
// - Wine's Schannel offers no HTTP/2 (ALPN) and does not resume a TLS
//   session (FTPS data connections to vsftpd).
// - Wine's chain check marks a revoked certificate in the whole chain's
//   status only, not in the simple chain's that libcurl reads.
inline bool underWine()
{
#ifdef Q_OS_WIN
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}
