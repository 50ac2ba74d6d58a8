// The canvas's pictures of the desktop. Each pixel holds a colour and how
// much of it the ink covers (0xAARRGGBB, the colour not premultiplied), so
// that crisp ink (coverage 0 or 255) and smooth ink (any coverage) live in
// one picture. Where nothing is drawn a pixel is the key colour with
// coverage 0. GDI reads and copies the picture through its DC, addressed
// in screen coordinates; ink is laid here pixel by pixel, as GDI's own
// fills leave the coverage undefined.
#pragma once

#include "framework/afxwin.h"
#include "framework/dibsection.h"

#include <cstdint>

// A pixel of `color` (a COLORREF) with `coverage` (0-255).
constexpr std::uint32_t InkPixel(COLORREF color, std::uint32_t coverage)
{
    return coverage << 24 | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}
constexpr std::uint32_t CoverageOf(std::uint32_t pixel) { return pixel >> 24; }

class InkImage {
public:
    InkImage();
    InkImage(const InkImage&) = delete;
    InkImage& operator=(const InkImage&) = delete;

    // Covers `area` (screen coordinates) with a new picture: what the old
    // one held inside `area` is kept, the rest is `fill`.
    void Cover(const RECT& area, std::uint32_t fill);

    const RECT& Area() const { return m_rcArea; }
    CDC& DC() { return m_dc; }
    const CDC& DC() const { return m_dc; }
    // The pixel at (x, y) in screen coordinates, which must lie in Area();
    // the pixels right of it in the same row follow it.
    std::uint32_t* At(int x, int y)
    {
        return m_bits.pixels + std::ptrdiff_t(y - m_rcArea.top) * m_nStride + (x - m_rcArea.left);
    }
    const std::uint32_t* At(int x, int y) const { return const_cast<InkImage*>(this)->At(x, y); }

    // Sets every pixel of `rect` (clipped to the area) or `region` to `pixel`.
    void Fill(const RECT& rect, std::uint32_t pixel);
    void FillRegion(HRGN region, std::uint32_t pixel);
    // Copies `rect` (clipped) from `source`, which covers the same area.
    void CopyFrom(const InkImage& source, const RECT& rect);
    // `rect` clipped to the area; false when nothing is left.
    bool Clip(const RECT& rect, RECT& clipped) const;

private:
    // The DC goes first, so that the bitmap is no longer selected when it
    // is deleted.
    DibSection m_bits;
    CDC m_dc;
    RECT m_rcArea{0, 0, 0, 0};
    int m_nStride = 0;
};
