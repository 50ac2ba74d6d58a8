#include "canvas/inkblending.h"

namespace {

// A pixel `coverage` (0-255) of which is taken away; a pixel keeps some
// ink unless the stroke covers it wholly, so the drawn region shrinks only
// by the pixels the stroke covers wholly.
std::uint32_t Erased(std::uint32_t pixel, std::uint32_t coverage, std::uint32_t undrawn)
{
    const std::uint32_t left = (CoverageOf(pixel) * (255 - coverage) + 254) / 255;
    return left == 0 ? undrawn : (pixel & 0x00FFFFFF) | left << 24;
}

// `source` (straight colour 0x00RRGGBB) at `alpha` over `pixel`.
std::uint32_t Over(std::uint32_t source, std::uint32_t alpha, std::uint32_t pixel)
{
    if (alpha == 0)
        return pixel;
    const std::uint32_t below = CoverageOf(pixel) * (255 - alpha);  // 0-65025
    const std::uint32_t total = alpha * 255 + below;
    auto channel = [&](int shift) {
        const std::uint32_t mixed = (source >> shift & 0xFF) * alpha * 255 + (pixel >> shift & 0xFF) * below;
        return (mixed + total / 2) / total << shift;
    };
    return (total + 127) / 255 << 24 | channel(16) | channel(8) | channel(0);
}

}  // namespace

std::uint8_t ShapingCoverage(const StrokeInk& ink)
{
    // Over() lays coverage * opacity / 255, rounded: at least 1 from 128 on.
    return ink.erasing ? 255 : static_cast<std::uint8_t>((128 + ink.opacity - 1) / ink.opacity);
}

void BlendStroke(const InkImage& under, const CoverageMask& mask, const StrokeInk& ink, const RECT& rect,
                 InkImage& out)
{
    RECT r;
    if (!out.Clip(rect, r))
        return;
    ::GdiFlush();
    const std::uint32_t source = InkPixel(ink.color, 0);
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* from = under.At(r.left, y);
        const std::uint8_t* cover = mask.At(r.left, y);
        std::uint32_t* to = out.At(r.left, y);
        for (int i = 0; i < r.right - r.left; ++i) {
            if (ink.erasing)
                to[i] = cover[i] ? Erased(from[i], cover[i], ink.undrawn) : from[i];
            else
                to[i] = Over(source, (cover[i] * ink.opacity + 127) / 255, from[i]);
        }
    }
}
