// The Windows certificate store's trusted roots as one PEM bundle.

#include "systemroots.h"

// Without the old winsock.h, which the unity build would meet before winsock2.h.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h.
#include <wincrypt.h>

namespace {

// A system store of the current user, opened for reading and closed with
// this object. The user's "ROOT" store also holds the machine's roots and
// those of group policy and the enterprise.
class SystemStore
{
public:
    explicit SystemStore(const wchar_t *name)
        : handle(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, name))
    { }
    ~SystemStore()
    {
        if (handle)
            CertCloseStore(handle, 0);
    }
    SystemStore(const SystemStore &) = delete;
    SystemStore &operator=(const SystemStore &) = delete;

    HCERTSTORE get() const { return handle; }

    bool contains(PCCERT_CONTEXT certificate) const
    {
        if (!handle)
            return false;
        PCCERT_CONTEXT found = CertFindCertificateInStore(handle, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr);
        if (!found)
            return false;
        CertFreeCertificateContext(found);
        return true;
    }

private:
    HCERTSTORE handle;
};

QByteArray pem(PCCERT_CONTEXT certificate)
{
    const QByteArray base64
        = QByteArray::fromRawData(reinterpret_cast<const char *>(certificate->pbCertEncoded), int(certificate->cbCertEncoded)).toBase64();
    QByteArray text = "-----BEGIN CERTIFICATE-----\n";
    for (int at = 0; at < base64.size(); at += 64)
        text += base64.mid(at, 64) + '\n';
    return text + "-----END CERTIFICATE-----\n";
}

} // namespace

// Roots the user or an administrator has distrusted (the "Disallowed"
// store) are left out.
QByteArray systemRootCertificates()
{
    const SystemStore roots(L"ROOT");
    const SystemStore distrusted(L"Disallowed");
    QByteArray bundle;
    if (!roots.get())
        return bundle;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(roots.get(), certificate)))
        if (!distrusted.contains(certificate))
            bundle += pem(certificate);
    return bundle;
}
