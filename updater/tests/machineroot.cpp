/*
 * Puts a CA certificate into the machine-wide ROOT store of Windows on construction and takes it
 * out on destruction. The constructor turns the PEM file into DER bytes once and keeps them; the
 * destructor rebuilds a certificate context from the same bytes to find the stored copy, so the
 * PEM file may be gone by then.
 */
#include "machineroot.h"

#include "windowscertificatestore.h"

#include <QFile>

namespace {

QByteArray derOf(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const int start = pem.indexOf(begin) + begin.size();
    const int end = pem.indexOf("-----END CERTIFICATE-----");
    // Without a BEGIN line indexOf gives -1, so start is 26, one short of the marker's 27
    // characters, and the result is empty.
    return start >= begin.size() && end > start ? QByteArray::fromBase64(pem.mid(start, end - start)) : QByteArray();
}

} // namespace

MachineRoot::MachineRoot(const QString &pemPath) : der(derOf(pemPath))
{
    const CertificateStore store(CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    added = store.get() && !der.isEmpty()
        && CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.constData()),
            DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
}

MachineRoot::~MachineRoot()
{
    if (!added)
        return;
    const CertificateStore store(CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    PCCERT_CONTEXT certificate
        = CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.constData()), DWORD(der.size()));
    if (!certificate)
        return;
    PCCERT_CONTEXT stored = store.find(certificate);
    // Served only as the search key, so it is freed whether or not a match was found.
    CertFreeCertificateContext(certificate);
    if (stored)
        CertDeleteCertificateFromStore(stored); // frees stored
}
