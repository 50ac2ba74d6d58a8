#pragma once

// Without the old winsock.h, which the unity build would meet before winsock2.h.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h.
#include <wincrypt.h>

// One of Windows' system certificate stores, open for the life of this
// object.
class CertificateStore
{
public:
    // location: CERT_SYSTEM_STORE_CURRENT_USER or _LOCAL_MACHINE, with
    // CERT_STORE_READONLY_FLAG to only read; name: "ROOT", "Disallowed", ...
    CertificateStore(DWORD location, const wchar_t *name);
    ~CertificateStore();
    CertificateStore(const CertificateStore &) = delete;
    CertificateStore &operator=(const CertificateStore &) = delete;

    // Null when the store could not be opened.
    HCERTSTORE get() const { return handle; }
    // The store's own copy of certificate, for the caller to free (or to
    // delete from the store); null when it has none.
    PCCERT_CONTEXT find(PCCERT_CONTEXT certificate) const;
    bool contains(PCCERT_CONTEXT certificate) const;

private:
    HCERTSTORE handle;
};
