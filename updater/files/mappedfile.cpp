// Whole files mapped into memory, unmapped when done.

#include "mappedfile.h"

MappedFile::MappedFile(QFile &file, qint64 size) : file(file)
{
    if (size > 0 && file.size() >= size)
        bytes = file.map(0, size);
    if (bytes)
        length = size;
}

MappedFile::~MappedFile()
{
    if (bytes)
        file.unmap(bytes);
}
