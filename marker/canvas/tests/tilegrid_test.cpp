// The split of the desktop into tiles, for desktops of several sizes and
// origins (monitors left of or above the primary one start at negative
// coordinates).
#include "canvas/tilegrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds grids over several desktops and checks the number of tiles, their rectangles and which of
// them an area touches. TilesIn() gathers the indexes in the order the grid calls back, so
// comparing lists checks that order as well. The first test compares with fixed figures, the
// second adds up the tiles of one grid whose last column is cut.
std::vector<int> TilesIn(const TileGrid& grid, const RECT& area)
{
    std::vector<int> found;
    grid.ForEachTileIn(area, [&](int index) { found.push_back(index); });
    return found;
}

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct GridCase {
    std::string name;
    RECT desktop;
    int count;
    RECT last;  // the bottom-right tile, cut at the desktop's edges
    RECT area;
    std::vector<int> tilesInArea;
};

TEST(TileGrid, CoversTheDesktopFromItsTopLeftCorner)
{
    // Tiles are numbered row by row and cut ones count: 1280 x 800 gives 10 columns and, as 800 /
    // 128 is 6.25, 7 rows. With the desktop's left edge at -1024, x = -1 falls in column 7 and x =
    // 0 in column 8. Right and bottom edges are exclusive, so an area from 127 to 128 touches tile
    // 0 alone.
    const GridCase cases[] = {
        {"1280 x 800",
         {0, 0, 1280, 800},
         10 * 7,
         {1152, 768, 1280, 800},
         {120, 120, 140, 130},
         {0, 1, 10, 11}},
        {"exact multiple", {0, 0, 256, 128}, 2, {128, 0, 256, 128}, {127, 0, 128, 1}, {0}},
        {"left monitor at negative x",
         {-1024, 0, 1280, 800},
         18 * 7,
         {1152, 768, 1280, 800},
         {-1, 10, 1, 11},
         {7, 8}},
        {"monitor above", {0, -768, 1024, 800}, 8 * 13, {896, 768, 1024, 800}, {0, -1, 1, 1}, {40, 48}},
        {"area outside the desktop", {0, 0, 1280, 800}, 70, {1152, 768, 1280, 800}, {-50, -50, 0, 0}, {}},
        {"area reaching past the edge",
         {0, 0, 1280, 800},
         70,
         {1152, 768, 1280, 800},
         {1270, 790, 1400, 900},
         {69}},
        {"empty area", {0, 0, 1280, 800}, 70, {1152, 768, 1280, 800}, {500, 500, 500, 600}, {}},
    };
    for (const GridCase& c : cases) {
        TileGrid grid(c.desktop, 128);
        EXPECT_EQ(c.count, grid.Count()) << c.name;
        EXPECT_TRUE(grid.TileRect(0) ==
                    (RECT{c.desktop.left, c.desktop.top, c.desktop.left + 128, c.desktop.top + 128}))
            << c.name;
        EXPECT_TRUE(grid.TileRect(grid.Count() - 1) == c.last) << c.name;
        EXPECT_EQ(c.tilesInArea, TilesIn(grid, c.area)) << c.name;
    }
}

TEST(TileGrid, TilesNeitherOverlapNorLeaveGaps)
{
    const RECT desktop{-1024, -300, 2304, 800};
    TileGrid grid(desktop, 100);
    long long covered = 0;
    for (int i = 0; i < grid.Count(); ++i) {
        const RECT tile = grid.TileRect(i);
        covered += static_cast<long long>(tile.right - tile.left) * (tile.bottom - tile.top);
        // A tile given as the area must find itself alone, which rules out overlaps; the sum below
        // then rules out gaps.
        EXPECT_EQ(std::vector<int>{i}, TilesIn(grid, tile)) << i;
    }
    EXPECT_EQ(3328LL * 1100, covered);
}

}  // namespace
