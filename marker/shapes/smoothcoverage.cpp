/*
 * Turns capsules, ellipses and regions into 0-255 coverage in a mask. Each routine hands boxes of
 * pixels to ForEachPixel, which trims them to the clip and the mask and calls a lambda per pixel.
 * For capsules and ellipses the lambda turns the distance from the pixel's centre to the edge into
 * coverage and keeps the larger of old and new, so overlapping pieces do not add up; regions write
 * 255.
 */
#include "shapes/smoothcoverage.h"

#include "framework/gdiobjects.h"

#include <algorithm>
#include <cmath>

namespace {

// The coverage of a pixel whose centre lies `distance` outside an edge
// (negative: inside), as 0-255.
std::uint8_t CoverageAt(double distance)
{
    // A centre on the edge gives 0.5, stored as 128; half a pixel inside gives 255, half a pixel
    // outside 0.
    const double covered = std::clamp(0.5 - distance, 0.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(covered * 255));
}

void LayMax(std::uint8_t& pixel, std::uint8_t coverage) { pixel = std::max(pixel, coverage); }

// Calls lay(x, y, centre) for every pixel of `box` within `clip` and the
// mask.
template <typename Lay>
void ForEachPixel(CoverageMask& mask, const RECT& box, const RECT& clip, Lay lay)
{
    RECT within;
    RECT r;
    if (!::IntersectRect(&within, &box, &clip) || !mask.Clip(within, r))
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = mask.At(r.left, y);
        for (int x = r.left; x < r.right; ++x)
            lay(row[x - r.left], InkPoint{x + 0.5, y + 0.5});
    }
}

// Signed distance from `p` (relative to the centre) to the ellipse's edge:
// the first-order estimate, exact for circles and close near the edge.
double EllipseDistance(InkPoint p, double rx, double ry)
{
    // k is 1 on the edge; k - 1 divided by the length of k's gradient is the distance. For a
    // circle of radius 10 and a point 12 from its centre, k = 1.2 and gradient = 0.12, so the
    // result is 0.2 * 1.2 / 0.12 = 2. Neither rx nor ry may be zero.
    const double k = std::sqrt(p.x * p.x / (rx * rx) + p.y * p.y / (ry * ry));
    const double gx = p.x / (rx * rx);
    const double gy = p.y / (ry * ry);
    const double gradient = std::sqrt(gx * gx + gy * gy);
    // At the centre the quotient would be 0 / 0; the nearest edge is the shorter semi-axis away.
    if (gradient < 1e-9)
        return -std::min(rx, ry);
    return (k - 1) * k / gradient;
}

}  // namespace

RECT CapsuleBounds(InkPoint a, InkPoint b, double radius)
{
    // Ink fades out half a pixel beyond the radius, and a pixel's square reaches half a pixel
    // beyond its centre.
    const double reach = radius + 1;
    return RECT{static_cast<LONG>(std::floor(std::min(a.x, b.x) - reach)),
                static_cast<LONG>(std::floor(std::min(a.y, b.y) - reach)),
                static_cast<LONG>(std::ceil(std::max(a.x, b.x) + reach)),
                static_cast<LONG>(std::ceil(std::max(a.y, b.y) + reach))};
}

void LayCapsule(CoverageMask& mask, InkPoint a, InkPoint b, double radius, const RECT& clip)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    ForEachPixel(mask, CapsuleBounds(a, b, radius), clip, [&](std::uint8_t& pixel, InkPoint p) {
        double t = 0;
        // Clamping t to the segment makes the ends round; a zero length keeps t at 0, which gives
        // a disc and avoids dividing by zero.
        if (lengthSquared > 0)
            t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
        const double ex = p.x - (a.x + t * dx);
        const double ey = p.y - (a.y + t * dy);
        LayMax(pixel, CoverageAt(std::sqrt(ex * ex + ey * ey) - radius));
    });
}

void LayEllipse(CoverageMask& mask, InkPoint centre, double rx, double ry, double halfThickness,
                const RECT& clip)
{
    const double outerX = rx + halfThickness;
    const double outerY = ry + halfThickness;
    const double innerX = rx - halfThickness;
    const double innerY = ry - halfThickness;
    const bool ring = halfThickness > 0 && innerX > 0 && innerY > 0;
    const RECT box{static_cast<LONG>(std::floor(centre.x - outerX - 1)),
                   static_cast<LONG>(std::floor(centre.y - outerY - 1)),
                   static_cast<LONG>(std::ceil(centre.x + outerX + 1)),
                   static_cast<LONG>(std::ceil(centre.y + outerY + 1))};
    ForEachPixel(mask, box, clip, [&](std::uint8_t& pixel, InkPoint p) {
        const InkPoint q{p.x - centre.x, p.y - centre.y};
        double covered = std::clamp(0.5 - EllipseDistance(q, outerX, outerY), 0.0, 1.0);
        // With rx = 20 and halfThickness = 3, a pixel centre 17.25 out along the x axis is wholly
        // inside the outer edge and a quarter covered by the hole: 1 - 0.25 = 0.75.
        if (ring)
            covered -= std::clamp(0.5 - EllipseDistance(q, innerX, innerY), 0.0, 1.0);
        LayMax(pixel, static_cast<std::uint8_t>(std::lround(std::max(covered, 0.0) * 255)));
    });
}

void LayRegion(CoverageMask& mask, HRGN region, const RECT& clip)
{
    for (const RECT& rect : RegionRects(region))
        ForEachPixel(mask, rect, clip, [](std::uint8_t& pixel, InkPoint) { pixel = 255; });
}
