/*
 * Enlarges a picture by blending, for each target pixel, the source pixels around the point it
 * shows. Samples works out the neighbours and weights once per column and once per row;
 * MagnifySmoothly then mixes along x in two source rows and along y between the two results, with
 * integer arithmetic for each pixel.
 */
#include "app/smoothmagnify.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Where one target row or column reads: two neighbouring source indices
// and the second one's weight, of 256.
struct Sample {
    int first;
    int second;
    std::uint32_t weight;
};

std::vector<Sample> Samples(int targetLength, int sourceLength, double scale)
{
    std::vector<Sample> samples(static_cast<std::size_t>(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        // Pixel centres are matched, hence the halves. At scale 2, target 1 reads 1.5 / 2 - 0.5 =
        // 0.25: sources 0 and 1, the second weighing 64. Target 0 gives -0.25 and is held to 0.
        // The clamp needs a sourceLength of at least 1.
        const double at = std::clamp((i + 0.5) / scale - 0.5, 0.0, static_cast<double>(sourceLength - 1));
        const int first = static_cast<int>(at);
        samples[static_cast<std::size_t>(i)] =
            Sample{first, std::min(first + 1, sourceLength - 1),
                   static_cast<std::uint32_t>(std::lround((at - first) * 256))};
    }
    return samples;
}

// a and b mixed, b weighing `weight` of 256; red and blue in one go, green
// in another.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    const std::uint32_t keep = 256 - weight;
    // The weights sum to 256, so red reaches at most 0xFF000000 and fits; the mask drops the
    // fractions.
    const std::uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8 & 0xFF00FF;
    const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8 & 0x00FF00;
    return redBlue | green;
}

}  // namespace

void MagnifySmoothly(const std::uint32_t* source, int sourceWidth, int sourceHeight, double scale,
                     std::uint32_t* target, int targetWidth, int targetHeight)
{
    const std::vector<Sample> columns = Samples(targetWidth, sourceWidth, scale);
    const std::vector<Sample> rows = Samples(targetHeight, sourceHeight, scale);
    for (int y = 0; y < targetHeight; ++y) {
        const Sample& row = rows[static_cast<std::size_t>(y)];
        const std::uint32_t* upper = source + static_cast<std::size_t>(row.first) * sourceWidth;
        const std::uint32_t* lower = source + static_cast<std::size_t>(row.second) * sourceWidth;
        std::uint32_t* out = target + static_cast<std::size_t>(y) * targetWidth;
        for (int x = 0; x < targetWidth; ++x) {
            const Sample& column = columns[static_cast<std::size_t>(x)];
            out[x] = Mix(Mix(upper[column.first], upper[column.second], column.weight),
                         Mix(lower[column.first], lower[column.second], column.weight), row.weight);
        }
    }
}
