// The Windows certificate store's trusted roots as one PEM bundle.

#include "systemroots.h"

#include "windowscertificatestore.h"

namespace {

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
    // The user's "ROOT" store also holds the machine's roots and those of
    // group policy and the enterprise.
    const CertificateStore roots(CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, L"ROOT");
    const CertificateStore distrusted(CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, L"Disallowed");
    QByteArray bundle;
    if (!roots.get())
        return bundle;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(roots.get(), certificate)))
        if (!distrusted.contains(certificate))
            bundle += pem(certificate);
    return bundle;
}
