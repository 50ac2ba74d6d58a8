#pragma once

#include <QString>
#include <QTemporaryFile>

// A file being fetched: written to a temporary file beside its destination
// as the data arrives, and renamed to the destination only by commit(). A
// StagedFile that is not committed leaves nothing behind.
class StagedFile
{
public:
    // Creates the destination's folder and the temporary file; isOpen() says
    // whether that worked.
    explicit StagedFile(const QString &destination);

    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    bool isOpen() const { return temporary.isOpen(); }
    QFile &device() { return temporary; } // open for reading and writing
    qint64 size() const { return temporary.size(); }

    // Replaces the destination with what was written, readable by everyone
    // and, with executable, startable. False when it could not.
    bool commit(bool executable);

private:
    QString destination;
    QTemporaryFile temporary;
};
