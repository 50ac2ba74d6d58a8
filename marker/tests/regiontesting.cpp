/*
 * Compares two regions by the pixels they hold, and puts a region into words for test messages.
 */
#include "tests/regiontesting.h"

#include "framework/gdiobjects.h"

bool SamePixels(HRGN a, HRGN b)
{
    CRgn difference;
    // CombineRgn writes into a region that must already exist, so an empty one is made first.
    difference.CreateRectRgn(0, 0, 0, 0);
    return difference.CombineRgn(a, b, RGN_XOR) == NULLREGION;
}

std::string DescribeRegion(HRGN region)
{
    RECT box;
    int kind = ::GetRgnBox(region, &box);
    if (kind == NULLREGION)
        return "empty";
    return std::string(kind == SIMPLEREGION ? "rectangle " : "complex ") + "(" + std::to_string(box.left) +
           ", " + std::to_string(box.top) + ", " + std::to_string(box.right) + ", " +
           std::to_string(box.bottom) + ")";
}
