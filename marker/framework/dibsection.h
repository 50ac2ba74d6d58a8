// A 32-bit top-down DIB section with its pixels at hand: GDI draws and
// copies into it like any bitmap, and the program reads and writes its
// pixels (0xAARRGGBB, one row after the other) directly.
#pragma once

#include "framework/gdiobjects.h"

#include <windows.h>

#include <cstdint>

struct DibSection {
    CBitmap bitmap;
    std::uint32_t* pixels = nullptr;  // none when the bitmap could not be made

    DibSection() = default;
    DibSection(int width, int height);
};
