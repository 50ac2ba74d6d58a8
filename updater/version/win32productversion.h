#pragma once

#include <string>

// The "ProductVersion" string of the "080404b0" string table of a program
// file, through the Windows version-information functions; empty when the
// file has none. Windows only.
std::wstring queryProductVersion(const std::wstring &fileName);
