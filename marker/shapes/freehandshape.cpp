#include "shapes/freehandshape.h"

#include <algorithm>

FreehandShape::~FreehandShape()
{
    if (m_hrgnStroke)
        ::DeleteObject(m_hrgnStroke);
    if (m_hrgnAdded)
        ::DeleteObject(m_hrgnAdded);
}

void FreehandShape::Begin(int x, int y)
{
    if (m_hrgnStroke)
        ::DeleteObject(m_hrgnStroke);
    m_hrgnStroke = ::CreateRectRgn(0, 0, 0, 0);
    m_rcBounds = RECT{x, y, x, y};
    m_ptLast = POINT{x, y};
    DragTo(x, y);
}

void FreehandShape::DragTo(int x, int y)
{
    m_rcBounds.left = std::min<LONG>(m_rcBounds.left, x);
    m_rcBounds.top = std::min<LONG>(m_rcBounds.top, y);
    m_rcBounds.right = std::max<LONG>(m_rcBounds.right, x);
    m_rcBounds.bottom = std::max<LONG>(m_rcBounds.bottom, y);
    HRGN segment = MakeLineRegion(m_ptLast.x, m_ptLast.y, x, y, m_nWidth);
    ::CombineRgn(m_hrgnStroke, m_hrgnStroke, segment, RGN_OR);
    if (m_hrgnAdded) {
        ::CombineRgn(m_hrgnAdded, m_hrgnAdded, segment, RGN_OR);
        ::DeleteObject(segment);
    } else {
        m_hrgnAdded = segment;
    }
    m_ptLast = POINT{x, y};
}

void FreehandShape::End(int x, int y)
{
    DragTo(x, y);
    m_ptLast = POINT{-1, -1};
}

void FreehandShape::GetBounds(RECT& out)
{
    out = GrownBounds(m_rcBounds.left, m_rcBounds.top, m_rcBounds.right, m_rcBounds.bottom);
}

HRGN FreehandShape::CreateRegion()
{
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, m_hrgnStroke, nullptr, RGN_COPY);
    return copy;
}

HRGN FreehandShape::TakeAddedRegion()
{
    HRGN added = m_hrgnAdded ? m_hrgnAdded : ::CreateRectRgn(0, 0, 0, 0);
    m_hrgnAdded = nullptr;
    return added;
}

void EraserShape::SetColorAndWidth(COLORREF, int width)
{
    m_crColor = m_crKey;
    m_nWidth = width + 4;
}

void EraserShape::SetKeyColor(COLORREF key)
{
    m_crKey = key;
    m_crColor = key;
}
