// How smooth ink lays a stroke over the finished drawing: each pixel takes
// the stroke's colour in proportion to the stroke's coverage there (times
// its opacity: the see-through highlighter), over what was drawn before
// ("over", with straight colours); an erasing stroke takes coverage away
// in the same proportion instead.
#pragma once

#include "canvas/inkimage.h"
#include "shapes/coveragemask.h"

#include <cstdint>

struct StrokeInk {
    COLORREF color = 0;
    std::uint32_t opacity = 255;  // of a wholly covered pixel, 0-255
    bool erasing = false;
    std::uint32_t undrawn = 0;  // the pixel where no ink is left
};

// The least coverage of the stroke that changes whether a pixel shows: one
// that lays some ink (with the stroke's opacity), or for an erasing stroke
// one that takes all of it away.
std::uint8_t ShapingCoverage(const StrokeInk& ink);

// `out` within `rect` = `under` with the stroke of `mask` laid over it
// (`out` may be `under`).
void BlendStroke(const InkImage& under, const CoverageMask& mask, const StrokeInk& ink, const RECT& rect,
                 InkImage& out);
