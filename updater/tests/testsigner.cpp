#include "testsigner.h"

#include <sodium.h>

namespace {

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

QByteArray signDetached(const QByteArray &message, const QByteArray &secretKey)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytes(message), message.size(), bytes(secretKey));
    return signature;
}

} // namespace

TestSigner::TestSigner() : keyId(8, '\0'), publicKey(crypto_sign_PUBLICKEYBYTES, '\0'), secretKey(crypto_sign_SECRETKEYBYTES, '\0')
{
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    randombytes_buf(keyId.data(), keyId.size());
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()), reinterpret_cast<unsigned char *>(secretKey.data()));
}

QByteArray TestSigner::publicKeyFile() const
{
    return "untrusted comment: minisign public key " + keyId.toHex().toUpper() + '\n' + ("Ed" + keyId + publicKey).toBase64() + '\n';
}

QByteArray TestSigner::signatureFile(const QByteArray &message, bool legacy) const
{
    QByteArray signedBytes = message;
    if (!legacy) {
        signedBytes = QByteArray(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(
            reinterpret_cast<unsigned char *>(signedBytes.data()), signedBytes.size(), bytes(message), message.size(), nullptr, 0);
    }
    const QByteArray signature = signDetached(signedBytes, secretKey);
    const QByteArray trustedComment = "timestamp:1700000000";
    return "untrusted comment: signature from the test signer\n" + ((legacy ? "Ed" : "ED") + keyId + signature).toBase64()
        + "\ntrusted comment: " + trustedComment + '\n' + signDetached(signature + trustedComment, secretKey).toBase64() + '\n';
}
