/*
 * Holds every region until creation fails, since deleting early would free entries and never reach
 * the limit.
 */
#include "tests/gdicount.h"

#include <windows.h>

#include <vector>

int GdiObjectHeadroom()
{
    std::vector<HRGN> made;
    made.reserve(70000);
    while (HRGN region = ::CreateRectRgn(0, 0, 1, 1))
        made.push_back(region);
    for (HRGN region : made)
        ::DeleteObject(region);
    return static_cast<int>(made.size());
}
