// How the canvas splits the desktop into tiles: squares of one size laid
// from the desktop's top-left corner (which may lie at negative
// coordinates), the last column and row cut at the desktop's edges. A
// change then touches only the few tiles under it, whatever the size of
// the desktop.
#pragma once

#include <windows.h>

class TileGrid {
public:
    TileGrid() = default;
    TileGrid(const RECT& desktop, int tileSize);

    int Count() const { return m_nColumns * m_nRows; }
    // Screen rectangle of tile `index` (row by row from the top-left).
    RECT TileRect(int index) const;
    // Calls visit(index) for every tile that meets `area` (screen
    // coordinates), in index order.
    template <typename Visit>
    void ForEachTileIn(const RECT& area, Visit visit) const
    {
        RECT clipped;
        if (!::IntersectRect(&clipped, &area, &m_rcDesktop))
            return;
        const int firstColumn = (clipped.left - m_rcDesktop.left) / m_nTileSize;
        const int lastColumn = (clipped.right - 1 - m_rcDesktop.left) / m_nTileSize;
        const int firstRow = (clipped.top - m_rcDesktop.top) / m_nTileSize;
        const int lastRow = (clipped.bottom - 1 - m_rcDesktop.top) / m_nTileSize;
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                visit(row * m_nColumns + column);
    }

private:
    RECT m_rcDesktop{0, 0, 0, 0};
    int m_nTileSize = 1;
    int m_nColumns = 0;
    int m_nRows = 0;
};
