#include "machineroot.h"

#include <QFile>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h.
#include <wincrypt.h>

namespace {

// The local machine's "ROOT" store, for changes; closed with this object.
class MachineRootStore
{
public:
    MachineRootStore() : handle(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT")) { }
    ~MachineRootStore()
    {
        if (handle)
            CertCloseStore(handle, 0);
    }
    MachineRootStore(const MachineRootStore &) = delete;
    MachineRootStore &operator=(const MachineRootStore &) = delete;

    HCERTSTORE get() const { return handle; }

private:
    HCERTSTORE handle;
};

QByteArray derOf(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const int start = pem.indexOf(begin) + begin.size();
    const int end = pem.indexOf("-----END CERTIFICATE-----");
    return start >= begin.size() && end > start ? QByteArray::fromBase64(pem.mid(start, end - start)) : QByteArray();
}

} // namespace

MachineRoot::MachineRoot(const QString &pemPath) : der(derOf(pemPath))
{
    const MachineRootStore store;
    added = store.get() && !der.isEmpty()
        && CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.constData()),
            DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
}

MachineRoot::~MachineRoot()
{
    if (!added)
        return;
    const MachineRootStore store;
    PCCERT_CONTEXT certificate
        = CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.constData()), DWORD(der.size()));
    if (!certificate)
        return;
    PCCERT_CONTEXT stored = CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr);
    CertFreeCertificateContext(certificate);
    if (stored)
        CertDeleteCertificateFromStore(stored); // frees stored
}
