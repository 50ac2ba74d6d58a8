// Smooth magnification: flat areas keep their exact colour, an edge
// between two colours becomes a ramp through their mixtures, and the
// picture's border pixels are held at its edges.
#include "app/smoothmagnify.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SmoothMagnify, KeepsFlatColoursAndRampsAcrossEdges)
{
    // Two columns of 4 pixels: red, then blue.
    const std::vector<std::uint32_t> source = {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF,
                                               0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF};
    std::vector<std::uint32_t> target(8 * 16);
    MagnifySmoothly(source.data(), 2, 4, 4.0, target.data(), 8, 16);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(0xFF0000u, target[y * 8 + 0]) << "held at the left edge, row " << y;
        EXPECT_EQ(0xFF0000u, target[y * 8 + 1]);
        EXPECT_EQ(0x0000FFu, target[y * 8 + 6]);
        EXPECT_EQ(0x0000FFu, target[y * 8 + 7]) << "held at the right edge, row " << y;
        // Between the two pixels' centres: more blue from left to right.
        for (int x = 2; x < 6; ++x) {
            const std::uint32_t pixel = target[y * 8 + x];
            EXPECT_EQ(0u, pixel & 0x00FF00);
            EXPECT_NEAR(255, int(pixel >> 16) + int(pixel & 0xFF), 1) << "a mixture of the two at " << x;
            if (x > 2) {
                EXPECT_GT(pixel & 0xFF, target[y * 8 + x - 1] & 0xFF) << x;
            }
        }
    }
}

}  // namespace
