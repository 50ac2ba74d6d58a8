/*
 * Computes the column and row counts once, then derives each tile's rectangle from its index.
 */
#include "canvas/tilegrid.h"

#include <algorithm>

namespace {
// Rounds up so that a cut tile counts: 1920 at tile size 256 gives 2175 / 256 = 8.
int TilesAcross(LONG length, int tileSize) { return length > 0 ? (length + tileSize - 1) / tileSize : 0; }
}  // namespace

TileGrid::TileGrid(const RECT& desktop, int tileSize)
    : m_rcDesktop(desktop),
      m_nTileSize(tileSize),
      m_nColumns(TilesAcross(desktop.right - desktop.left, tileSize)),
      m_nRows(TilesAcross(desktop.bottom - desktop.top, tileSize))
{
}

RECT TileGrid::TileRect(int index) const
{
    // Needs at least one column, as the index is divided by it.
    const LONG left = m_rcDesktop.left + (index % m_nColumns) * m_nTileSize;
    const LONG top = m_rcDesktop.top + (index / m_nColumns) * m_nTileSize;
    return RECT{left, top, std::min<LONG>(left + m_nTileSize, m_rcDesktop.right),
                std::min<LONG>(top + m_nTileSize, m_rcDesktop.bottom)};
}
