// Shapes defined by where the drag began and where the pointer is now:
// line, hollow and filled rectangle, hollow and filled ellipse. Their
// region is computed afresh from the two points at every call.
#pragma once

#include "shapes/shape.h"

class TwoPointShape : public Shape {
public:
    void Begin(int x, int y) override;
    void DragTo(int x, int y) override;
    void End(int x, int y) override;
    void GetBounds(RECT& out) override;
    void SetConstrained(bool constrained) override;

protected:
    // Where the shape ends for the pointer at `pointer` with Shift held:
    // the box made square (the longer side wins).
    virtual POINT Constrain(POINT pointer) const;

    // The drag's box, corners ordered.
    RECT OrderedBox() const;
    // Half the width rounded up: the half-thickness of hollow outlines.
    int HalfWidthUp() const;
    // Smooth ink: the ellipse whose box reaches the right and bottom points
    // inclusive, as a ring of the pen's width or (halfThickness 0) filled.
    void LayEllipseCoverage(CoverageMask& mask, const RECT& clip, double halfThickness) const;

    POINT m_ptStart{0, 0};
    POINT m_ptEnd{0, 0};

private:
    void Follow(int x, int y);

    POINT m_ptPointer{0, 0};
    bool m_bConstrained = false;
};

class LineShape : public TwoPointShape {
public:
    HRGN CreateRegion() override;

protected:
    void LayCoverage(CoverageMask& mask, const RECT& clip) override;
    // The nearest multiple of 45 degrees.
    POINT Constrain(POINT pointer) const override;
};

// A frame 2h thick straddling the box's edges (h = width / 2 rounded up).
class RectangleShape : public TwoPointShape {
public:
    HRGN CreateRegion() override;
};

// Exactly the box; the width plays no part.
class FilledRectangleShape : public TwoPointShape {
public:
    HRGN CreateRegion() override;
};

// A ring 2h thick around the ellipse of the box (smooth: as thick as the
// pen).
class EllipseShape : public TwoPointShape {
public:
    HRGN CreateRegion() override;

protected:
    void LayCoverage(CoverageMask& mask, const RECT& clip) override;
};

// The ellipse whose box reaches the right and bottom points inclusive.
class FilledEllipseShape : public TwoPointShape {
public:
    HRGN CreateRegion() override;

protected:
    void LayCoverage(CoverageMask& mask, const RECT& clip) override;
};
