/*
 * Parses minisign key and signature files and checks a message against them with libsodium. Both
 * parsers split the text into lines, test the comment prefixes and decode base64 to an exact
 * length, then cut the bytes into algorithm, key id and payload. Verification goes from form to
 * key id to message signature to trusted comment, and the first failure decides the outcome. A
 * parsed key must be passed in, and the trusted comment is handed out only after both signatures
 * have verified.
 */
#include "minisign.h"

#include <QList>

#include <sodium.h>

namespace {

const QByteArray UntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray TrustedPrefix = QByteArrayLiteral("trusted comment: ");
// The two names differ only in case, so they must be compared case-sensitively. Key files are
// accepted with "Ed" alone, whichever form the signature uses.
const QByteArray LegacyAlgorithm = QByteArrayLiteral("Ed");
const QByteArray PrehashedAlgorithm = QByteArrayLiteral("ED");
constexpr int AlgorithmBytes = 2;
constexpr int KeyIdBytes = 8;
// 2 + 8 + 32 = 42 bytes for a key line; a signature line has 2 + 8 + 64 = 74.
constexpr int PublicKeyLineBytes = AlgorithmBytes + KeyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr int SignatureLineBytes = AlgorithmBytes + KeyIdBytes + crypto_sign_BYTES;

bool sodiumReady()
{
    // sodium_init() returns 1 when the library was already initialised, so only a negative result
    // is a failure. The static keeps the first answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The file's lines without their line ends ("\n" or "\r\n").
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// Strict base64 (the standard alphabet with padding) of exactly size bytes.
std::optional<QByteArray> decodeBase64(const QByteArray &text, int size)
{
    QByteArray bytes(size, '\0');
    size_t decoded = 0;
    const char *end = nullptr;
    // Because end is passed, libsodium may stop at a foreign character and still report success;
    // comparing end with the end of the text rejects such leftovers. The check of decoded rejects
    // short input, which would otherwise keep zero bytes at its tail.
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(), text.constData(), text.size(), nullptr, &decoded,
            &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.constData() + text.size() || decoded != size_t(size))
        return std::nullopt;
    return bytes;
}

bool verifyDetached(const QByteArray &signature, const QByteArray &message, const QByteArray &key)
{
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.constData()), message.size(),
               reinterpret_cast<const unsigned char *>(key.constData()))
        == 0;
}

QByteArray blake2b512(const QByteArray &message)
{
    // The maximum length is 64 bytes, which makes this BLAKE2b-512; no key is used.
    QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(hash.data()), hash.size(),
        reinterpret_cast<const unsigned char *>(message.constData()), message.size(), nullptr, 0);
    return hash;
}

QString keyIdText(const QByteArray &keyId)
{
    // minisign reads the id as a little-endian number and prints that in
    // hexadecimal without leading zeros (as in its key files' comments).
    QByteArray reversed(keyId.size(), '\0');
    // The bytes 34 12 followed by six zeros become 00 … 12 34 and print as "1234". An id of zeros
    // keeps one digit, "0".
    std::copy(keyId.crbegin(), keyId.crend(), reversed.begin());
    QByteArray digits = reversed.toHex().toUpper();
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    return QString::fromLatin1(digits);
}

MinisignVerdict verdict(MinisignVerdict::Outcome outcome, const QString &reason)
{
    MinisignVerdict result;
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

} // namespace

QString MinisignPublicKey::keyIdText() const
{
    return ::keyIdText(keyId);
}

std::optional<MinisignPublicKey> parseMinisignPublicKey(const QByteArray &fileText, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<MinisignPublicKey> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!sodiumReady())
        return fail(QStringLiteral("the cryptography library could not be initialised"));
    const QList<QByteArray> lines = linesOf(fileText);
    // A final line end yields an extra empty line, so the count is a minimum.
    if (lines.size() < 2 || !lines.at(0).startsWith(UntrustedPrefix))
        return fail(QStringLiteral("not a minisign public key file (no untrusted comment line)"));
    const std::optional<QByteArray> bytes = decodeBase64(lines.at(1).trimmed(), PublicKeyLineBytes);
    if (!bytes)
        return fail(QStringLiteral("the key line is not a base64 minisign public key"));
    if (bytes->left(AlgorithmBytes) != LegacyAlgorithm)
        return fail(QStringLiteral("the key is not an Ed25519 minisign key"));
    MinisignPublicKey key;
    key.keyId = bytes->mid(AlgorithmBytes, KeyIdBytes);
    key.key = bytes->mid(AlgorithmBytes + KeyIdBytes);
    return key;
}

MinisignVerdict verifyMinisignSignature(const MinisignPublicKey &key, const QByteArray &message, const QByteArray &signatureText)
{
    if (!sodiumReady())
        return verdict(MinisignVerdict::Malformed, QStringLiteral("the cryptography library could not be initialised"));
    // A default-constructed key has empty fields, and verifyDetached passes bare pointers from
    // which libsodium reads a fixed number of bytes.
    if (key.keyId.size() != KeyIdBytes || key.key.size() != crypto_sign_PUBLICKEYBYTES)
        return verdict(MinisignVerdict::Malformed, QStringLiteral("no usable public key"));

    const QList<QByteArray> lines = linesOf(signatureText);
    if (lines.size() < 4 || !lines.at(0).startsWith(UntrustedPrefix) || !lines.at(2).startsWith(TrustedPrefix))
        return verdict(MinisignVerdict::Malformed, QStringLiteral("not a minisign signature file"));
    const std::optional<QByteArray> signatureLine = decodeBase64(lines.at(1).trimmed(), SignatureLineBytes);
    const std::optional<QByteArray> globalSignature = decodeBase64(lines.at(3).trimmed(), crypto_sign_BYTES);
    if (!signatureLine || !globalSignature)
        return verdict(MinisignVerdict::Malformed, QStringLiteral("a signature line is not base64 of the right length"));

    const QByteArray algorithm = signatureLine->left(AlgorithmBytes);
    const QByteArray keyId = signatureLine->mid(AlgorithmBytes, KeyIdBytes);
    const QByteArray signature = signatureLine->mid(AlgorithmBytes + KeyIdBytes);
    if (algorithm != LegacyAlgorithm && algorithm != PrehashedAlgorithm)
        return verdict(MinisignVerdict::Malformed, QStringLiteral("unknown signature algorithm"));
    // Compared before any signature check, so that another key is reported as WrongKey and not as
    // Forged.
    if (keyId != key.keyId)
        return verdict(
            MinisignVerdict::WrongKey, QStringLiteral("signed with key %1, expected key %2").arg(::keyIdText(keyId), key.keyIdText()));

    const QByteArray signedBytes = algorithm == PrehashedAlgorithm ? blake2b512(message) : message;
    if (!verifyDetached(signature, signedBytes, key.key))
        return verdict(MinisignVerdict::Forged, QStringLiteral("the signature does not match the file"));
    // Not trimmed, unlike the base64 lines: the signature covers the comment's exact bytes,
    // trailing spaces included.
    const QByteArray trustedComment = lines.at(2).mid(TrustedPrefix.size());
    // The second signature covers the 64 signature bytes followed by the comment, which ties the
    // comment to this one signature.
    if (!verifyDetached(*globalSignature, signature + trustedComment, key.key))
        return verdict(MinisignVerdict::Forged, QStringLiteral("the trusted comment does not match its signature"));

    MinisignVerdict valid = verdict(MinisignVerdict::Valid, QString());
    valid.trustedComment = QString::fromUtf8(trustedComment);
    return valid;
}
