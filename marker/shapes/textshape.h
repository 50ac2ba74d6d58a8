// Typed text as ink: the glyphs' outlines of a finished text box, filled
// in the pen colour like any other stroke.
#pragma once

#include "shapes/shape.h"

#include <string>

// The text height in pixels at 96 DPI for a pen width (2, 6, 10, 16, 20
// give 16, 24, 32, 48, 64).
int TextHeightForWidth(int width);

// The font text is typed and drawn in: the system's UI font, `height`
// pixels, without smoothing (the ink's pixels are either pen or not).
LOGFONTW TextFont(int height);

class TextShape : public Shape {
public:
    // `text` in `font`, its first line's top-left corner at `origin`
    // (screen coordinates); lines are separated by "\r\n".
    TextShape(std::wstring text, const LOGFONTW& font, POINT origin);

    void Begin(int, int) override {}
    void DragTo(int, int) override {}
    void End(int, int) override {}
    void GetBounds(RECT& out) override;
    HRGN CreateRegion() override;

private:
    std::wstring m_text;
    LOGFONTW m_font;
    POINT m_origin;
};
