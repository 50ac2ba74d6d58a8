#pragma once

#include <QString>

struct evp_md_ctx_st;

// SHA-256 computed piece by piece through OpenSSL's libcrypto, which uses the
// processor's SHA instructions where it has them (several times faster than
// a portable implementation on files of gigabytes).
class Sha256
{
public:
    Sha256();
    ~Sha256();

    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qint64 size);
    // The hash of everything added, in lower-case hex; ends the computation.
    QString hex();

private:
    evp_md_ctx_st *context;
};
