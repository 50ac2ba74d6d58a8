/*
 * Turns text into a region of glyph outlines. The same region gives the bounds, so each GetBounds
 * call lays the text out again through CreateRegion.
 */
#include "shapes/textshape.h"

#include "framework/gdiobjects.h"

int TextHeightForWidth(int width)
{
    switch (width) {
    case 2: return 16;
    case 6: return 24;
    case 10: return 32;
    case 16: return 48;
    case 20: return 64;
    // Other widths follow the line through the first three cases: width 4 gives 20, between 16 and
    // 24.
    default: return 2 * width + 12;
    }
}

LOGFONTW TextFont(int height)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    // A negative height asks GDI for the character height without internal leading; a positive one
    // would mean the whole cell.
    font.lfHeight = -height;
    font.lfWidth = 0;
    font.lfQuality = NONANTIALIASED_QUALITY;
    return font;
}

TextShape::TextShape(std::wstring text, const LOGFONTW& font, POINT origin)
    : m_text(std::move(text)), m_font(font), m_origin(origin)
{
}

void TextShape::GetBounds(RECT& out)
{
    CRgn region = CRgn::FromHandle(CreateRegion());
    region.GetRgnBox(&out);
    ::InflateRect(&out, 1, 1);
}

HRGN TextShape::CreateRegion()
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HFONT font = ::CreateFontIndirectW(&m_font);
    HGDIOBJ previous = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetPolyFillMode(dc, WINDING);
    // DrawText clips to its box, so the box reaches 0x7FFF pixels beyond the origin.
    RECT box{m_origin.x, m_origin.y, m_origin.x + 0x7FFF, m_origin.y + 0x7FFF};
    ::BeginPath(dc);
    ::DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &box, DT_LEFT | DT_TOP | DT_NOPREFIX);
    ::EndPath(dc);
    HRGN glyphs = ::PathToRegion(dc);
    ::SelectObject(dc, previous);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    return glyphs ? glyphs : ::CreateRectRgn(0, 0, 0, 0);
}
