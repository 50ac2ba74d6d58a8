// The arrow: a straight line from the press to the release point with a
// filled head at the release end, its length growing with the width and
// its sides at 27 degrees to the line.
#pragma once

#include "shapes/twopointshapes.h"

class ArrowShape : public LineShape {
public:
    void GetBounds(RECT& out) override;
    HRGN CreateRegion() override;

    // The head's length in pixels for a pen `width` pixels wide at `dpi`.
    static int HeadLength(int width, UINT dpi);

protected:
    // Smooth ink: the line with soft edges; the head as its pixels.
    void LayCoverage(CoverageMask& mask, const RECT& clip) override;

private:
    struct Outline {
        POINT shaftStart;  // where the line begins (the press point)
        POINT shaftEnd;    // the middle of the head's base
        POINT head[3];     // tip, then the two corners of the base
        bool hasShaft;     // false when the drag is no longer than the head
        bool dot;          // no drag at all: one disc at the press point
    };
    Outline Layout() const;
};
