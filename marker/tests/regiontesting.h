// Region helpers shared by the tests.
#pragma once

#include <windows.h>

#include <string>

// True when the two regions hold exactly the same pixels (XOR is empty).
// Their rectangle lists may differ.
bool SamePixels(HRGN a, HRGN b);

// A readable description of a region: its kind and bounding box.
std::string DescribeRegion(HRGN region);
