// The zoom's geometry, apart from any window: which part of the monitor's
// picture fills the monitor at a magnification, and the magnifications the
// wheel and the arrow keys step through.
#pragma once

#include <windows.h>

namespace zoommapping {

constexpr double kMinScale = 1.2599;  // the lowest step, 2^(1/3)
constexpr double kMaxScale = 8.0;
constexpr double kStartScale = 2.0;

// The magnification `steps` steps up (or down, when negative) from
// `scale`. The steps are powers of 2^(1/3) (x1.26 each), so that 2x, 4x and
// 8x lie on them; the result stays between kMinScale and kMaxScale.
double StepScale(double scale, int steps);

// The rectangle of a picture of `monitor` size (picture coordinates) that
// is shown magnified `scale` times over the whole monitor, with the
// pointer at `pointer` (monitor coordinates). The pointer's place on the
// monitor is the same fraction of the picture, so moving it to an edge
// reveals that edge of the picture.
RECT SourceRect(SIZE monitor, double scale, POINT pointer);

// The same for the picture magnified beforehand to `magnified` pixels:
// the top-left corner of the part that shows (in magnified pixels).
POINT MagnifiedOrigin(SIZE monitor, SIZE magnified, POINT pointer);

}  // namespace zoommapping
