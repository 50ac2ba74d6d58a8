#pragma once

#include <QByteArray>

// A signing key for tests that publish signed releases: a new Ed25519 key
// pair with its public key file and signature files in minisign's formats,
// made with libsodium. minisign_test checks the verifier against the
// minisign program itself; this signer also works where that program does
// not run (the Windows test programs under Wine).
class TestSigner
{
public:
    TestSigner();

    // The text of the public key file (what "minisign -G" writes).
    QByteArray publicKeyFile() const;
    // The text of message's ".minisig" file: the prehashed form (BLAKE2b-512
    // of the message), or the legacy one that signs the message itself.
    QByteArray signatureFile(const QByteArray &message, bool legacy = false) const;

private:
    QByteArray keyId;
    QByteArray publicKey;
    QByteArray secretKey;
};
