// Undo and redo of the drawing. Every change (a committed stroke, an
// erasing stroke, Clear) is kept as the rectangle it touched, before and
// after: the pixels of the finished strokes there (colour and coverage),
// run-length coded (a drawing is mostly long runs of one colour), and the
// part of the drawn region inside it as region data (no GDI objects are held). Undo puts the
// "before" back, redo the "after"; a new change drops what could be redone.
// The history keeps the last `maxChanges` changes and, within them, never
// more than `maxBytes` of stored data: the oldest go first.
#pragma once

#include "framework/gdiobjects.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One rectangle of the drawing as it was at one moment.
class DrawingPatch {
public:
    // The pixels of `image` and the part of `drawn` inside `bounds`.
    static DrawingPatch Capture(HDC image, HRGN drawn, const RECT& bounds);
    // Puts the pixels back into `image`.
    void RestorePixels(HDC image) const;
    // The drawn region inside the rectangle as it was.
    CRgn Region() const;

    const RECT& Bounds() const { return m_rcBounds; }
    std::size_t Bytes() const;

private:
    RECT m_rcBounds{};
    // Pairs of (count, 0xAARRGGBB pixel: colour and coverage), row after row.
    std::vector<std::uint32_t> m_runs;
    std::vector<BYTE> m_region;  // GetRegionData of drawn ∩ bounds
};

struct DrawingChange {
    DrawingPatch before;
    DrawingPatch after;  // empty until the change is first undone
    bool afterKept = false;
};

class DrawingHistory {
public:
    static constexpr std::size_t kMaxChanges = 256;
    static constexpr std::size_t kMaxBytes = std::size_t(128) << 20;

    explicit DrawingHistory(std::size_t maxChanges = kMaxChanges, std::size_t maxBytes = kMaxBytes);

    // A new change: what could be redone is dropped.
    void Record(DrawingChange change);
    // The change to take back (restore its `before`), or nullptr. Its
    // `after` may be filled in now: until the change is first undone, the
    // canvas itself holds that state, so a commit need not copy it.
    DrawingChange* Undo();
    // Stores the state after `change` (taken just before it is undone).
    void KeepAfter(DrawingChange& change, DrawingPatch after);
    // The change to apply again (restore its `after`), or nullptr.
    const DrawingChange* Redo();
    // Forgets everything (the drawing was replaced as a whole).
    void Clear();

    std::size_t UndoCount() const { return m_nDone; }
    std::size_t RedoCount() const { return m_changes.size() - m_nDone; }
    std::size_t Bytes() const { return m_nBytes; }

private:
    static std::size_t BytesOf(const DrawingChange& change);

    std::size_t m_nMaxChanges;
    std::size_t m_nMaxBytes;
    std::deque<DrawingChange> m_changes;
    std::size_t m_nDone = 0;  // m_changes[0, m_nDone) can be undone
    std::size_t m_nBytes = 0;
};
