#pragma once

#include <QString>

// The SHA-256 of a file's bytes in lower-case hex, read in pieces so that a
// file of any size needs no more memory than one piece. Empty when the file
// cannot be read. With size, also the number of bytes read.
QString fileSha256(const QString &path, qint64 *size = nullptr);

// Whether text is a SHA-256 in the form manifests carry: 64 lower-case hex digits.
bool isSha256Text(const QString &text);
