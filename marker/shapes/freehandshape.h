// The highlighter stroke (a union of round-capped segments between the
// pointer positions) and the eraser, a wider freehand stroke always in the
// canvas's key colour.
#pragma once

#include "shapes/shape.h"

class FreehandShape : public Shape {
public:
    ~FreehandShape() override;

    void Begin(int x, int y) override;
    void DragTo(int x, int y) override;
    void End(int x, int y) override;
    void GetBounds(RECT& out) override;
    HRGN CreateRegion() override;
    HRGN TakeAddedRegion() override;

protected:
    RECT m_rcBounds{0, 0, 0, 0};
    HRGN m_hrgnStroke = nullptr;
    // The segments added since TakeAddedRegion last handed them out.
    HRGN m_hrgnAdded = nullptr;
    POINT m_ptLast{-1, -1};
};

class EraserShape : public FreehandShape {
public:
    // The colour is ignored; the band is 4 pixels wider than the pen.
    void SetColorAndWidth(COLORREF color, int width) override;
    void SetKeyColor(COLORREF key) override;
};
