#pragma once

#include "durablefiles.h"

#include <QFile>
#include <QString>

// A file being fetched: written to a hidden part file beside its
// destination as the data arrives, and renamed to the destination only by
// commit(). The part's name says what it is to become (the destination's
// name, its size and SHA-256), so a part left by a transfer that was cut
// off, in this run or in an earlier one, is found again and continued. A
// file listed without a SHA-256 cannot be checked once continued across
// runs: its part is kept only with the server's validator for the bytes it
// holds (keepValidator(), a small file beside it), which the next run sends
// back so that it continues only an unchanged file; without one it starts
// empty and goes with the StagedFile, as does an empty part.
class StagedFile
{
public:
    // Creates the destination's folder and opens the part; isOpen() says
    // whether that worked.
    StagedFile(const QString &destination, qint64 size, const QString &sha256);
    ~StagedFile();

    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    bool isOpen() const { return part.isOpen(); }
    // Open for reading and writing; new data goes at the end.
    QFile &device() { return part; }
    // Bytes the part holds.
    qint64 size() const { return part.size(); }
    // Empties the part (and forgets its validator): the file is fetched whole again.
    bool discard();

    // The server's validator for the part's bytes (Fetcher::validatorSeen);
    // empty when none was kept.
    QByteArray validator() const { return storedValidator; }
    // Keeps validator with the part, for a later run to continue it.
    void keepValidator(const QByteArray &validator);

    // Replaces the destination with the part, readable by everyone and, with
    // executable, startable. False when it could not; the part is then gone.
    bool commit(bool executable);

    // Whether opening, writing or committing failed because the volume is full.
    bool isOutOfSpace() const { return outOfSpace || part.isOutOfSpace(); }

    // Bytes of the file already on the volume: the whole staged file, or
    // the part a later StagedFile would continue.
    static qint64 heldBytes(const QString &destination, qint64 size, const QString &sha256);

private:
    void forgetValidator();

    QString destination;
    WrittenBackFile part;
    QString validatorPath;
    QByteArray storedValidator;
    bool listedHash; // the part is checked against the file's SHA-256 at the end
    bool outOfSpace = false;
};
