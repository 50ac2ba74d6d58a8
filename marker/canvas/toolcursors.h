// The drawing tools' cursors at every display scale: the cursor resources
// are drawn 32 pixels square for 96 DPI; at another scale each is made
// larger pixel for pixel (sharp edges, hot spot moved with it), once per
// scale, and kept until the canvas goes.
#pragma once

#include "shapes/toolkind.h"

#include <windows.h>

#include <array>
#include <vector>

class ToolCursors {
public:
    ToolCursors() = default;
    ~ToolCursors();
    ToolCursors(const ToolCursors&) = delete;
    ToolCursors& operator=(const ToolCursors&) = delete;

    // The cursor of a drawing tool at `dpi`; nullptr for ToolRelease and
    // any value that is no drawing tool.
    HCURSOR For(ToolKind tool, UINT dpi);

private:
    struct AtScale {
        UINT dpi;
        std::array<HCURSOR, kLastDrawingTool + 1> cursors;
    };
    const AtScale& Load(UINT dpi);

    std::vector<AtScale> m_scales;
};
