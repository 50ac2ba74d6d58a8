// How much of each pixel the stroke in progress covers (0-255), over the
// whole desktop in screen coordinates: smooth ink lays its shapes here,
// then the canvas blends the colour in by it. Shapes lay coverage with
// "max", so that a stroke that crosses itself covers a pixel no more than
// once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class CGdiObject;
class CRgn;

class CoverageMask {
public:
    // Covers `area` anew, every pixel 0.
    void Cover(const RECT& area);
    const RECT& Area() const { return m_rcArea; }
    // `rect` clipped to the area; false when nothing is left.
    bool Clip(const RECT& rect, RECT& clipped) const;

    std::uint8_t* At(int x, int y)
    {
        return m_cover.data() + std::ptrdiff_t(y - m_rcArea.top) * m_nStride + (x - m_rcArea.left);
    }
    const std::uint8_t* At(int x, int y) const { return const_cast<CoverageMask*>(this)->At(x, y); }

    // Sets `rect` (clipped) back to 0.
    void Clear(const RECT& rect);
    // The pixels of `area` whose coverage is at least `least` (1: any ink,
    // 255: wholly covered), in screen coordinates.
    CRgn RegionOf(const RECT& area, std::uint8_t least) const;

private:
    RECT m_rcArea{0, 0, 0, 0};
    int m_nStride = 0;
    std::vector<std::uint8_t> m_cover;
};
