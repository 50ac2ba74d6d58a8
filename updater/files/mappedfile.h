#pragma once

#include <QFile>

// A whole open file mapped into memory for as long as this object lives, so
// that large files are read and written through the page cache rather than
// copied into the process's own memory. Copies are deleted; the file must
// outlive the mapping.
class MappedFile
{
public:
    // Maps size bytes of file from its start (the file must be at least that
    // long); read-write when the file is open for writing. A failed or empty
    // mapping leaves data() null.
    MappedFile(QFile &file, qint64 size);
    ~MappedFile();

    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    uchar *data() const { return bytes; }
    qint64 size() const { return length; }

private:
    QFile &file;
    uchar *bytes = nullptr;
    qint64 length = 0;
};
