// The zoom's geometry: the magnification's steps and the part of the
// picture shown for a pointer position.
#include "app/zoommapping.h"

#include <gtest/gtest.h>

namespace {

using namespace zoommapping;

TEST(ZoomScale, StepsThroughTheLadderWithinItsBounds)
{
    // 2.0 has the index 3 on the ladder, so 3 steps up give 2^(6/3) = 4. 2.3 has the index 3.6: up
    // counts from 3 and gives 2^(4/3) = 2.5198, down counts from 4 and gives 2^(3/3) = 2. 20 steps
    // up would pass 8 and are cut to it.
    struct Case {
        double from;
        int steps;
        double to;
    } cases[] = {
        {2.0, 3, 4.0},        {2.0, 6, 8.0},  {4.0, -3, 2.0}, {2.0, 1, 2.5198},
        {2.0, -3, kMinScale}, {8.0, 1, 8.0},  {2.0, 20, 8.0}, {kMinScale, -1, kMinScale},
        {2.3, 1, 2.5198},     {2.3, -1, 2.0},  // between two steps: to the next one
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.to, StepScale(c.from, c.steps), 1e-3) << c.from << " by " << c.steps;
}

TEST(ZoomSource, ThePointersPlaceIsTheSameFractionOfThePicture)
{
    // At 2x a part of 640 x 400 shows, so its left edge runs from 0 to 640. The last pixel, 1279,
    // is the fraction 1 and gives 640; 640 / 1279 * 640 = 320.3 gives 320.
    const SIZE monitor{1280, 800};
    struct Case {
        double scale;
        POINT pointer;
        RECT source;
    } cases[] = {
        {2.0, {0, 0}, {0, 0, 640, 400}},
        {2.0, {1279, 799}, {640, 400, 1280, 800}},
        {2.0, {640, 400}, {320, 200, 960, 600}},
        {4.0, {1279, 0}, {960, 0, 1280, 200}},
        {4.0, {0, 799}, {0, 600, 320, 800}},
        {4.0, {-50, 900}, {0, 600, 320, 800}},  // off the monitor: its nearest edge
        {8.0, {1279, 799}, {1120, 700, 1280, 800}},
    };
    for (const Case& c : cases) {
        const RECT got = SourceRect(monitor, c.scale, c.pointer);
        EXPECT_TRUE(::EqualRect(&got, &c.source))
            << c.scale << "x at " << c.pointer.x << "," << c.pointer.y << ": " << got.left << "," << got.top
            << " " << got.right << "," << got.bottom;
    }
}

TEST(ZoomSource, TheMagnifiedPictureIsPannedTheSameWay)
{
    const SIZE monitor{1280, 800};
    // Here the room across is 1280 pixels: 640 / 1279 * 1280 = 640.5004, which rounds up to 641.
    const SIZE magnified{2560, 1600};
    struct Case {
        POINT pointer;
        POINT origin;
    } cases[] = {
        {{0, 0}, {0, 0}}, {{1279, 799}, {1280, 800}}, {{640, 400}, {641, 401}}, {{2000, -5}, {1280, 0}}};
    for (const Case& c : cases) {
        const POINT got = MagnifiedOrigin(monitor, magnified, c.pointer);
        EXPECT_EQ(c.origin.x, got.x) << c.pointer.x;
        EXPECT_EQ(c.origin.y, got.y) << c.pointer.y;
    }
}

}  // namespace
