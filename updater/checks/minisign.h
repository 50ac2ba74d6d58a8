#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Verification of signatures made by the minisign tool: its public key file
// and its signature file ("<file>.minisig"), in both of its forms (the
// prehashed "ED" form, signing the BLAKE2b-512 hash of the file, and the
// legacy "Ed" form, signing the file itself). The cryptography is
// libsodium's Ed25519 and BLAKE2b.

// A public key: the 8-byte key id that signatures name and the Ed25519 key.
struct MinisignPublicKey
{
    QByteArray keyId;
    QByteArray key;

    // The key id as minisign prints it (16 upper-case hex digits).
    QString keyIdText() const;
};

// Reads the text of a public key file ("untrusted comment: ..." and the
// base64 key line). On malformed input returns nothing and, when error is
// given, says why.
std::optional<MinisignPublicKey> parseMinisignPublicKey(const QByteArray &fileText, QString *error = nullptr);

struct MinisignVerdict
{
    enum Outcome {
        Valid,
        Malformed, // not a minisign signature file
        WrongKey, // signed by another key (the key ids differ)
        Forged, // the signature or its trusted comment does not verify
    };

    Outcome outcome = Malformed;
    QString reason; // for the log, empty when valid
    QString trustedComment; // the signed comment, set only when valid

    bool isValid() const { return outcome == Valid; }
};

// Checks the text of a signature file against message with key. A signature
// counts only when the key ids match, the signature of the message verifies
// and the signature of the trusted comment verifies, as minisign requires.
MinisignVerdict verifyMinisignSignature(const MinisignPublicKey &key, const QByteArray &message, const QByteArray &signatureText);
