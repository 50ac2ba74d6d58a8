// PaletteImage: a device-independent bitmap with a colour table, kept as one
// memory block (header, palette, bottom-up pixel rows padded to 4 bytes).
// Pixels and palette entries are edited in memory; Draw copies the pixels
// into a cached DIB section and blits it. The button faces are 8-bit images.
#pragma once

#include "framework/dc.h"
#include "framework/gdiobjects.h"

#include <windows.h>

#include <memory>

class PaletteImage {
public:
    PaletteImage() = default;
    PaletteImage(const PaletteImage&) = delete;
    PaletteImage& operator=(const PaletteImage&) = delete;

    // Replaces everything held with a new image of the given size and depth
    // (palette and pixels uninitialised). Returns the block, or nullptr when
    // memory runs out or the size is not positive; the image is then empty.
    BYTE* Create(int width, int height, WORD bitCount);
    // Frees the block, the section and the memory context.
    void Clear();
    // Create with the other image's size and depth, then a byte copy of its
    // header, palette and pixels.
    void CopyFrom(const PaletteImage& other);

    // `index` is taken modulo 256; entries past the palette are ignored.
    void SetPaletteEntry(int index, int red, int green, int blue);
    RGBQUAD GetPaletteEntry(int index) const;
    // Moves every entry `percent` (at most 100) of the way toward `color`.
    void BlendPalette(COLORREF color, UINT percent);
    void Fill(BYTE index);
    // (x, y) from the top-left corner; ignored outside the picture.
    void SetPixel(int x, int y, BYTE index);
    BYTE GetPixel(int x, int y) const;

    // The first stored row, which is the picture's bottom row.
    BYTE* Bits();
    const BYTE* Bits() const;
    DWORD Stride() const { return m_nStride; }
    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    WORD BitCount() const { return m_header.biBitCount; }
    WORD PaletteCount() const { return m_nPaletteCount; }
    bool IsEmpty() const { return !m_block; }

    // Puts the picture's pixels at (x, y) of `dc`. The section is made on
    // the first draw from the palette of that moment and kept; later draws
    // only refresh its pixels.
    void Draw(HDC dc, int x, int y);

private:
    RGBQUAD* Palette() const;
    size_t BlockSize() const;

    std::unique_ptr<BYTE[]> m_block;
    BITMAPINFOHEADER m_header{};
    DWORD m_nStride = 0;
    WORD m_nPaletteCount = 0;
    CBitmap m_bmpSection;
    void* m_pSectionBits = nullptr;
    CDC m_dcMemory;
};
