#include "canvas/tilegrid.h"

#include <algorithm>

namespace {
int TilesAcross(LONG length) { return length > 0 ? (length + TileGrid::kTileSize - 1) / TileGrid::kTileSize : 0; }
}  // namespace

TileGrid::TileGrid(const RECT& desktop)
    : m_rcDesktop(desktop),
      m_nColumns(TilesAcross(desktop.right - desktop.left)),
      m_nRows(TilesAcross(desktop.bottom - desktop.top))
{
}

RECT TileGrid::TileRect(int index) const
{
    const LONG left = m_rcDesktop.left + (index % m_nColumns) * kTileSize;
    const LONG top = m_rcDesktop.top + (index / m_nColumns) * kTileSize;
    return RECT{left, top, std::min<LONG>(left + kTileSize, m_rcDesktop.right),
                std::min<LONG>(top + kTileSize, m_rcDesktop.bottom)};
}
