#include "app/zoommapping.h"

#include <algorithm>
#include <cmath>

namespace zoommapping {

namespace {

// Where the scale lies on the ladder of steps: 3 steps per doubling.
double LadderIndex(double scale) { return 3.0 * std::log2(scale); }

// Where the pointer is along one side, from 0 at the first pixel to 1 at
// the last.
double Fraction(LONG at, LONG length)
{
    if (length <= 1)
        return 0.0;
    return std::clamp(static_cast<double>(at) / (length - 1), 0.0, 1.0);
}

}  // namespace

double StepScale(double scale, int steps)
{
    // From a scale between two steps, the first step goes to the next one.
    const double index = LadderIndex(scale);
    const double from = steps > 0 ? std::floor(index + 1e-6) : std::ceil(index - 1e-6);
    const double next = std::exp2((from + steps) / 3.0);
    return std::clamp(next, kMinScale, kMaxScale);
}

RECT SourceRect(SIZE monitor, double scale, POINT pointer)
{
    const LONG width = std::clamp(std::lround(monitor.cx / scale), 1L, monitor.cx);
    const LONG height = std::clamp(std::lround(monitor.cy / scale), 1L, monitor.cy);
    const LONG left = std::lround(Fraction(pointer.x, monitor.cx) * (monitor.cx - width));
    const LONG top = std::lround(Fraction(pointer.y, monitor.cy) * (monitor.cy - height));
    return RECT{left, top, left + width, top + height};
}

POINT MagnifiedOrigin(SIZE monitor, SIZE magnified, POINT pointer)
{
    return POINT{std::lround(Fraction(pointer.x, monitor.cx) * std::max(0L, magnified.cx - monitor.cx)),
                 std::lround(Fraction(pointer.y, monitor.cy) * std::max(0L, magnified.cy - monitor.cy))};
}

}  // namespace zoommapping
