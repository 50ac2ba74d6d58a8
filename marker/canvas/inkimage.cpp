/*
 * Holds a bitmap that both GDI and direct pixel writes work on, addressed in screen coordinates.
 * Cover has to run first, as it creates the pixels and sets the area and stride that At and Clip
 * depend on. Fill and CopyFrom clip, then flush GDI so that batched drawing is finished before the
 * bits are touched.
 */
#include "canvas/inkimage.h"

#include <algorithm>
#include <cstring>

InkImage::InkImage() { m_dc.CreateCompatibleDC(nullptr); }

void InkImage::Cover(const RECT& area, std::uint32_t fill)
{
    DibSection bits(area.right - area.left, area.bottom - area.top);
    const int stride = area.right - area.left;
    std::fill_n(bits.pixels, std::size_t(stride) * (area.bottom - area.top), fill);
    RECT kept;
    if (m_bits.pixels && ::IntersectRect(&kept, &area, &m_rcArea)) {
        for (int y = kept.top; y < kept.bottom; ++y)
            std::memcpy(bits.pixels + std::ptrdiff_t(y - area.top) * stride + (kept.left - area.left),
                        At(kept.left, y), std::size_t(kept.right - kept.left) * sizeof(std::uint32_t));
    }
    // Selecting the new bitmap releases the old one from the DC before the move replaces it.
    m_dc.SelectObject(&bits.bitmap);
    m_bits = std::move(bits);
    m_rcArea = area;
    m_nStride = stride;
    // For an area starting at x = -1920 the origin becomes 1920, so that x lands on column 0.
    m_dc.SetViewportOrg(-area.left, -area.top);
}

bool InkImage::Clip(const RECT& rect, RECT& clipped) const
{
    return ::IntersectRect(&clipped, &rect, &m_rcArea) != FALSE;
}

void InkImage::Fill(const RECT& rect, std::uint32_t pixel)
{
    RECT r;
    if (!Clip(rect, r))
        return;
    ::GdiFlush();
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(At(r.left, y), r.right - r.left, pixel);
}

void InkImage::FillRegion(HRGN region, std::uint32_t pixel)
{
    for (const RECT& rect : RegionRects(region))
        Fill(rect, pixel);
}

void InkImage::CopyFrom(const InkImage& source, const RECT& rect)
{
    RECT r;
    if (!Clip(rect, r))
        return;
    ::GdiFlush();
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(At(r.left, y), source.At(r.left, y),
                    std::size_t(r.right - r.left) * sizeof(std::uint32_t));
}
