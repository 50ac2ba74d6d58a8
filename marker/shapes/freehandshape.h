// The highlighter stroke and the eraser, a wider freehand stroke always in
// the canvas's key colour. Crisp: a union of round-capped segments between
// the pointer positions. Smooth: a curve through the pointer positions
// (Catmull-Rom), laid as coverage; the piece up to the latest position is
// laid provisionally and redone when the next position shows where the
// curve goes on, so the stroke always reaches the pointer.
#pragma once

#include "shapes/shape.h"
#include "shapes/smoothcoverage.h"

#include <cstddef>
#include <vector>

class FreehandShape : public Shape {
public:
    explicit FreehandShape(bool smooth = false) : m_bSmooth(smooth) {}
    ~FreehandShape() override;

    void Begin(int x, int y) override;
    void DragTo(int x, int y) override;
    void End(int x, int y) override;
    void GetBounds(RECT& out) override;
    // Crisp only (smooth: empty).
    HRGN CreateRegion() override;
    HRGN TakeAddedRegion() override;
    RECT UpdateCoverage(CoverageMask& mask) override;

protected:
    RECT m_rcBounds{0, 0, 0, 0};
    HRGN m_hrgnStroke = nullptr;
    // The segments added since TakeAddedRegion last handed them out.
    HRGN m_hrgnAdded = nullptr;
    POINT m_ptLast{-1, -1};

private:
    // A straight piece of the smooth curve.
    struct Piece {
        InkPoint a;
        InkPoint b;
        RECT bounds;
    };
    // The curve from position `segment` to the next, in straight pieces.
    std::vector<Piece> PiecesOf(std::size_t segment) const;
    void Lay(CoverageMask& mask, const Piece& piece, const RECT& clip) const;

    const bool m_bSmooth;
    std::vector<InkPoint> m_points;
    bool m_bEnded = false;
    std::vector<Piece> m_laid;  // laid for good
    std::size_t m_nLaidSegments = 0;
    RECT m_rcProvisional{0, 0, 0, 0};
};

class EraserShape : public FreehandShape {
public:
    using FreehandShape::FreehandShape;
    // The colour is ignored; the band is 4 pixels wider than the pen.
    void SetColorAndWidth(COLORREF color, int width) override;
    void SetKeyColor(COLORREF key) override;
};
