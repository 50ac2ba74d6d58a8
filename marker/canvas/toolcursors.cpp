/*
 * Loads the cursors of one display scale when that scale is first asked for and serves them from
 * the cache afterwards. For picks the tool's entry from the set that Load finds or builds. The
 * handles belong to this object until its destructor, so callers must not destroy them.
 */
#include "canvas/toolcursors.h"

#include "framework/displayscale.h"
#include "framework/edgekeepingscale.h"
#include "res/resource.h"

namespace {

// The cursor resource of each drawing tool, indexed by ToolKind.
constexpr UINT kToolCursors[] = {0,
                                 IDCUR_ERASER,
                                 IDCUR_HIGHLIGHTER,
                                 IDCUR_LINE,
                                 IDCUR_RECTANGLE,
                                 IDCUR_FILLED_RECTANGLE,
                                 IDCUR_ELLIPSE,
                                 IDCUR_FILLED_ELLIPSE,
                                 IDCUR_ARROW,
                                 IDCUR_TEXT,
                                 IDCUR_VANISHING};

// The size the cursors are drawn at.
constexpr int kCursorSize = 32;

// The resource at its drawn size, not at the system's cursor size (which
// may already be scaled, by stretching).
HCURSOR LoadDrawnCursor(UINT id)
{
    // Loaded without LR_SHARED, so the caller owns the handle and must destroy it.
    return static_cast<HCURSOR>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_CURSOR,
                                             kCursorSize, kCursorSize, 0));
}

}  // namespace

ToolCursors::~ToolCursors()
{
    for (const AtScale& scale : m_scales)
        for (HCURSOR cursor : scale.cursors)
            if (cursor)
                ::DestroyCursor(cursor);
}

HCURSOR ToolCursors::For(ToolKind tool, UINT dpi)
{
    return IsDrawingTool(tool) ? Load(dpi).cursors[tool] : nullptr;
}

const ToolCursors::AtScale& ToolCursors::Load(UINT dpi)
{
    for (const AtScale& scale : m_scales)
        if (scale.dpi == dpi)
            return scale;
    // Slots start as nullptr; the one for ToolRelease stays so.
    AtScale scale{dpi, {}};
    const int size = ScaleToDpi(kCursorSize, dpi);
    for (int tool = ToolEraser; tool <= kLastDrawingTool; ++tool) {
        HCURSOR drawn = LoadDrawnCursor(kToolCursors[tool]);
        // At the drawn size the loaded cursor itself is kept; otherwise only its scaled copy is,
        // and the original is destroyed.
        if (size == kCursorSize || !drawn) {
            scale.cursors[tool] = drawn;
            continue;
        }
        scale.cursors[tool] = ScaleCursorKeepingEdges(drawn, size);
        ::DestroyCursor(drawn);
    }
    m_scales.push_back(scale);
    // A later push_back may move the entries, so this reference is for immediate use; For copies
    // the handle out.
    return m_scales.back();
}
