/*
 * Packs rectangles of the drawing into run-length coded pixels and region data, and keeps them in
 * one deque split by m_nDone. Undo and Redo only move that split and hand back a change; the
 * caller restores its pixels and region. Before undoing, the caller passes the current state to
 * KeepAfter, since Redo hands out `after` as it stands. The byte total follows each addition and
 * removal, as trimming relies on it.
 */
#include "canvas/drawinghistory.h"

#include "framework/dc.h"
#include "framework/dibsection.h"
#include "framework/selectedobject.h"

#include <algorithm>
#include <utility>

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

DrawingPatch DrawingPatch::Capture(HDC image, HRGN drawn, const RECT& bounds)
{
    DrawingPatch patch;
    patch.m_rcBounds = bounds;
    if (::IsRectEmpty(&bounds))
        return patch;

    DibSection buffer(Width(bounds), Height(bounds));
    if (!buffer.pixels)
        return patch;
    {
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        SelectedObject selected(memory, buffer.bitmap);
        ::BitBlt(memory, 0, 0, Width(bounds), Height(bounds), image, bounds.left, bounds.top, SRCCOPY);
    }
    ::GdiFlush();
    const std::size_t count = std::size_t(Width(bounds)) * Height(bounds);
    // Runs carry on across row ends, because the buffer is read as one array: pixels A A A B B
    // become 3, A, 2, B. The cap keeps a count within its 32 bits.
    for (std::size_t i = 0; i < count;) {
        const std::uint32_t pixel = buffer.pixels[i];
        std::size_t run = 1;
        while (i + run < count && buffer.pixels[i + run] == pixel && run < 0xFFFFFFFF)
            ++run;
        patch.m_runs.push_back(static_cast<std::uint32_t>(run));
        patch.m_runs.push_back(pixel);
        i += run;
    }

    CRgn inside;
    inside.CreateRectRgnIndirect(bounds);
    inside.CombineRgn(inside, drawn, RGN_AND);
    // Without a buffer the call only returns the size needed.
    patch.m_region.resize(::GetRegionData(inside, 0, nullptr));
    ::GetRegionData(inside, static_cast<DWORD>(patch.m_region.size()),
                    reinterpret_cast<RGNDATA*>(patch.m_region.data()));
    return patch;
}

void DrawingPatch::RestorePixels(HDC image) const
{
    if (::IsRectEmpty(&m_rcBounds))
        return;
    DibSection buffer(Width(m_rcBounds), Height(m_rcBounds));
    if (!buffer.pixels)
        return;
    std::uint32_t* out = buffer.pixels;
    for (std::size_t i = 0; i + 1 < m_runs.size(); i += 2)
        out = std::fill_n(out, m_runs[i], m_runs[i + 1]);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    SelectedObject selected(memory, buffer.bitmap);
    ::BitBlt(image, m_rcBounds.left, m_rcBounds.top, Width(m_rcBounds), Height(m_rcBounds), memory, 0, 0,
             SRCCOPY);
}

CRgn DrawingPatch::Region() const
{
    CRgn region;
    if (!m_region.empty())
        region = CRgn::FromHandle(::ExtCreateRegion(nullptr, static_cast<DWORD>(m_region.size()),
                                                    reinterpret_cast<const RGNDATA*>(m_region.data())));
    // With no stored data, or when rebuilding failed, the caller still gets a valid, empty region
    // to combine.
    if (!region.GetSafeHandle())
        region.CreateRectRgn(0, 0, 0, 0);
    return region;
}

std::size_t DrawingPatch::Bytes() const
{
    return sizeof(*this) + m_runs.size() * sizeof(std::uint32_t) + m_region.size();
}

DrawingHistory::DrawingHistory(std::size_t maxChanges, std::size_t maxBytes)
    : m_nMaxChanges(maxChanges), m_nMaxBytes(maxBytes)
{
}

std::size_t DrawingHistory::BytesOf(const DrawingChange& change)
{
    return change.before.Bytes() + change.after.Bytes();
}

void DrawingHistory::Record(DrawingChange change)
{
    // Afterwards m_nDone equals the size, so the new change lands just before the split.
    while (m_changes.size() > m_nDone) {
        m_nBytes -= BytesOf(m_changes.back());
        m_changes.pop_back();
    }
    m_nBytes += BytesOf(change);
    m_changes.push_back(std::move(change));
    ++m_nDone;
    // The newest change stays even when it alone is over the budget.
    while (m_changes.size() > 1 && (m_changes.size() > m_nMaxChanges || m_nBytes > m_nMaxBytes)) {
        m_nBytes -= BytesOf(m_changes.front());
        m_changes.pop_front();
        // The change dropped in front was a done one, so the split moves too: with a limit of 256,
        // the 257th change leaves 256 done.
        --m_nDone;
    }
}

DrawingChange* DrawingHistory::Undo()
{
    if (m_nDone == 0)
        return nullptr;
    // Steps back before indexing: with 3 done it returns m_changes[2], which is then the next to
    // redo.
    return &m_changes[--m_nDone];
}

const DrawingChange* DrawingHistory::Redo()
{
    if (m_nDone == m_changes.size())
        return nullptr;
    return &m_changes[m_nDone++];
}

void DrawingHistory::KeepAfter(DrawingChange& change, DrawingPatch after)
{
    // The difference may wrap when the new patch is smaller; unsigned addition still gives the
    // right total.
    m_nBytes += after.Bytes() - change.after.Bytes();
    change.after = std::move(after);
    change.afterKept = true;
}

void DrawingHistory::Clear()
{
    m_changes.clear();
    m_nDone = 0;
    m_nBytes = 0;
}
