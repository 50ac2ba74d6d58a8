// How the canvas splits the desktop into tiles: squares of a fixed size
// laid from the desktop's top-left corner (which may lie at negative
// coordinates), the last column and row cut at the desktop's edges. A
// change then touches only the few tiles under it, whatever the size of
// the desktop.
#pragma once

#include <windows.h>

class TileGrid {
public:
    static constexpr int kTileSize = 128;

    TileGrid() = default;
    explicit TileGrid(const RECT& desktop);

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
        const int firstColumn = (clipped.left - m_rcDesktop.left) / kTileSize;
        const int lastColumn = (clipped.right - 1 - m_rcDesktop.left) / kTileSize;
        const int firstRow = (clipped.top - m_rcDesktop.top) / kTileSize;
        const int lastRow = (clipped.bottom - 1 - m_rcDesktop.top) / kTileSize;
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                visit(row * m_nColumns + column);
    }

private:
    RECT m_rcDesktop{0, 0, 0, 0};
    int m_nColumns = 0;
    int m_nRows = 0;
};
