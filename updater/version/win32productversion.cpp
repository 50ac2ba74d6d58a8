// Product version through the Windows version-information service.

#include "win32productversion.h"

#include <windows.h>

#include <cwchar>
#include <vector>

std::wstring queryProductVersion(const std::wstring &fileName)
{
    const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), nullptr);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(fileName.c_str(), 0, size, data.data()))
        return std::wstring();
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\StringFileInfo\\080404b0\\ProductVersion", &value, &length) || value == nullptr)
        return std::wstring();
    // The text ends at its NUL, but never beyond the length the service
    // reports or the buffer: a damaged file may lack the NUL.
    const wchar_t *text = static_cast<const wchar_t *>(value);
    const BYTE *bufferEnd = data.data() + data.size();
    const BYTE *textStart = static_cast<const BYTE *>(value);
    if (textStart < data.data() || textStart >= bufferEnd)
        return std::wstring();
    const size_t room = static_cast<size_t>(bufferEnd - textStart) / sizeof(wchar_t);
    const size_t limit = length < room ? length : room;
    return std::wstring(text, wcsnlen(text, limit));
}
