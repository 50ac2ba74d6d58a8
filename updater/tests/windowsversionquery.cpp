// Windows side of the version comparison: prints, for every file named on
// the command line, the name, a tab and the product version the Windows
// version-information functions give, in UTF-8, one line per file.

#include "win32productversion.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // Plain line feeds: the reader on the other side compares bytes.
    _setmode(_fileno(stdout), _O_BINARY);
    for (int i = 1; i < argc; ++i) {
        const std::string line = utf8(argv[i]) + '\t' + utf8(queryProductVersion(argv[i])) + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}
