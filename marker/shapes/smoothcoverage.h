// The true geometry of smooth ink, laid into a CoverageMask: each pixel
// takes how much of its square the shape covers (from the distance of the
// pixel's centre to the shape's edge, which for edges straighter than a
// pixel is within 1/16 of the covered area). A pointer position (x, y) is
// the centre of its pixel, (x + 0.5, y + 0.5). Everything is laid with
// "max" and only within `clip`.
#pragma once

#include "shapes/coveragemask.h"

#include <windows.h>

struct InkPoint {
    double x = 0;
    double y = 0;
};

// The centre of the pixel at `pt`.
inline InkPoint CentreOf(POINT pt) { return InkPoint{pt.x + 0.5, pt.y + 0.5}; }

// Pixels a capsule (the points within `radius` of the segment a-b) can
// touch.
RECT CapsuleBounds(InkPoint a, InkPoint b, double radius);
void LayCapsule(CoverageMask& mask, InkPoint a, InkPoint b, double radius, const RECT& clip);

// An ellipse with its centre and semi-axes; with `halfThickness` > 0 only
// the ring from (rx - h, ry - h) to (rx + h, ry + h), else the whole disc.
void LayEllipse(CoverageMask& mask, InkPoint centre, double rx, double ry, double halfThickness,
                const RECT& clip);

// The region's pixels wholly covered.
void LayRegion(CoverageMask& mask, HRGN region, const RECT& clip);
