/*
 * Keeps one coverage byte per pixel of a screen area, row after row without padding, and turns
 * parts of it into GDI regions. Cover comes first, as it sets the size and the origin that At
 * subtracts. At checks no bounds, so rectangles are cut to the area with Clip before pixels are
 * reached, as Clear and RegionOf do.
 */
#include "shapes/coveragemask.h"

#include "framework/gdiobjects.h"

#include <algorithm>
#include <cstring>

void CoverageMask::Cover(const RECT& area)
{
    m_rcArea = area;
    m_nStride = area.right - area.left;
    m_cover.assign(std::size_t(m_nStride) * (area.bottom - area.top), 0);
}

bool CoverageMask::Clip(const RECT& rect, RECT& clipped) const
{
    return ::IntersectRect(&clipped, &rect, &m_rcArea) != FALSE;
}

void CoverageMask::Clear(const RECT& rect)
{
    RECT r;
    if (!Clip(rect, r))
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(At(r.left, y), 0, std::size_t(r.right - r.left));
}

CRgn CoverageMask::RegionOf(const RECT& area, std::uint8_t least) const
{
    std::vector<RECT> runs;
    RECT r;
    if (Clip(area, r)) {
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint8_t* row = At(r.left, y);
            for (int x = r.left; x < r.right;) {
                if (row[x - r.left] < least) {
                    ++x;
                    continue;
                }
                // Each run becomes a rectangle one pixel high with exclusive right and bottom
                // edges. Values 0, 200, 255, 0 from x = 10 give 11 to 13 for a least of 1, and 12
                // to 13 for 255.
                const int start = x;
                while (x < r.right && row[x - r.left] >= least)
                    ++x;
                runs.push_back(RECT{start, y, x, y + 1});
            }
        }
    }
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    header->rdh.dwSize = sizeof(RGNDATAHEADER);
    header->rdh.iType = RDH_RECTANGLES;
    header->rdh.nCount = static_cast<DWORD>(runs.size());
    header->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
    // IntersectRect empties r when nothing overlaps, so the bound is defined even without runs.
    header->rdh.rcBound = r;
    if (!runs.empty())
        std::memcpy(header->Buffer, runs.data(), runs.size() * sizeof(RECT));
    CRgn region = CRgn::FromHandle(::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), header));
    // The caller gets an empty region rather than a null handle.
    if (!region.GetSafeHandle())
        region.CreateRectRgn(0, 0, 0, 0);
    return region;
}
