/*
 * Owns one store handle; a store that failed to open acts as an empty one, so lookups find
 * nothing.
 */
#include "windowscertificatestore.h"

CertificateStore::CertificateStore(DWORD location, const wchar_t *name)
    : handle(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, location, name))
{ }

CertificateStore::~CertificateStore()
{
    if (handle)
        CertCloseStore(handle, 0);
}

PCCERT_CONTEXT CertificateStore::find(PCCERT_CONTEXT certificate) const
{
    return handle ? CertFindCertificateInStore(handle, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr) : nullptr;
}

bool CertificateStore::contains(PCCERT_CONTEXT certificate) const
{
    PCCERT_CONTEXT found = find(certificate);
    if (!found)
        return false;
    // find() returns a context the caller must free; without this each match would leak one.
    CertFreeCertificateContext(found);
    return true;
}
