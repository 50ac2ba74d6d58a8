/*
 * Computes a digest in an OpenSSL context that the object owns: the constructor starts it, add()
 * extends it and hex() finishes it, so hex() comes last.
 */
#include "sha256.h"

#include <QByteArray>

#include <openssl/evp.h>

Sha256::Sha256() : context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(context);
}

void Sha256::add(const char *data, qint64 size)
{
    EVP_DigestUpdate(context, data, size_t(size));
}

QString Sha256::hex()
{
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char *>(digest.data()), &length);
    // Cuts the buffer to the 32 bytes that SHA-256 fills.
    digest.resize(int(length));
    return QString::fromLatin1(digest.toHex());
}
