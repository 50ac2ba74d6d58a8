/*
 * Lays out, paints and hit-tests the toolbar's colour and width pickers. PickerLayoutAt turns the
 * 96-DPI constants into client rectangles for one DPI; PaintPickers draws from that layout and
 * HitTestPickers searches it, so presses match the picture as long as both get the same layout.
 * Colours and widths are looked up by the same index as their rectangles, and widths stay in
 * 96-DPI pixels until they are drawn.
 */
#include "toolbar/pickers.h"

#include "framework/dc.h"
#include "framework/displayscale.h"
#include "framework/gdiobjects.h"
#include "framework/selectedobject.h"

#include <algorithm>

// COLORREF values are 0x00BBGGRR, so 0x000000FF is red. The first 14 entries are the upper row of
// the grid and the other 14 the lower one; changing the order moves the colours on the toolbar.
const COLORREF g_crPalette[28] = {
    0x00000000, 0x00808080, 0x00000080, 0x00008080, 0x00008000, 0x00808000, 0x00800000,
    0x00800080, 0x00408080, 0x00804040, 0x00FF8000, 0x00804000, 0x00FF0080, 0x00004080,
    0x00FFFFFF, 0x00C0C0C0, 0x000000FF, 0x0000FFFF, 0x0000FF00, 0x00FFFF00, 0x00FF0000,
    0x00FF00FF, 0x0080FFFF, 0x0080FF00, 0x00FFFF80, 0x00FF8080, 0x008000FF, 0x004080FF,
};

const int g_nPenWidths[5] = {2, 6, 10, 16, 20};

namespace {

// The 96-DPI layout, client pixels.
constexpr RECT kPreview = {6, 28, 55, 55};
constexpr RECT kKeySwatch = {60, 28, 74, 55};
// The grid is 195 = 14 * 14 - 1 pixels wide and 27 = 2 * 14 - 1 high, since no gap follows the
// last column or row.
constexpr RECT kPalette = {76, 28, 271, 55};
// The five samples take up 5 * 26 = 130 of these 149 pixels; the 19 on the right belong to no
// sample.
constexpr RECT kWidths = {276, 28, 425, 55};
constexpr int kPaletteColumns = 14;
constexpr int kCellPitch = 14;
constexpr int kCellSize = 13;
constexpr int kSamplePitch = 26;
constexpr int kSampleSize = 25;
// The preview line keeps clear of the outline by these margins.
constexpr int kLineMarginNear = 2;
// One more than the near margin because right and bottom lie just outside the rectangle, so the
// line's clearance is equal on both sides.
constexpr int kLineMarginFar = 3;

constexpr COLORREF kFrameGrey = 0x00646464;
constexpr COLORREF kHatchGrey = 0x00A0A0A0;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kKeyPreviewBackground = 0x00FF6666;

// Each edge is scaled by itself, so rectangles that share an edge at 96 DPI still share it
// afterwards, with neither gap nor overlap.
RECT Scaled(const RECT& rc, UINT dpi)
{
    return {ScaleToDpi(rc.left, dpi), ScaleToDpi(rc.top, dpi), ScaleToDpi(rc.right, dpi),
            ScaleToDpi(rc.bottom, dpi)};
}

// A square placed where its 96-DPI corner scales to, all of one size.
RECT ScaledSquare(int left, int top, int side, UINT dpi)
{
    const int x = ScaleToDpi(left, dpi);
    const int y = ScaleToDpi(top, dpi);
    const int size = ScaleToDpi(side, dpi);
    return {x, y, x + size, y + size};
}

// A frame `thickness` pixels wide just inside `rc`.
void FrameInside(CDC& dc, const RECT& rc, int thickness, COLORREF color)
{
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    dc.FillSolidRect(rc.left, rc.top, cx, thickness, color);
    dc.FillSolidRect(rc.left, rc.bottom - thickness, cx, thickness, color);
    dc.FillSolidRect(rc.left, rc.top, thickness, cy, color);
    dc.FillSolidRect(rc.right - thickness, rc.top, thickness, cy, color);
}

RECT Inset(RECT rc, int by)
{
    ::InflateRect(&rc, -by, -by);
    return rc;
}

void PaintPreview(CDC& dc, const PickerLayout& layout, COLORREF pen, int width)
{
    const RECT& rc = layout.rcPreview;
    const PreviewColors colors = PreviewColorsFor(pen);
    dc.FillSolidRect(rc, colors.background);
    FrameInside(dc, rc, layout.nLineWidth, kFrameGrey);
    const int lineWidth = ScaleToDpi(width, layout.dpi);
    const int h = lineWidth / 2;
    const int nearMargin = ScaleToDpi(kLineMarginNear, layout.dpi);
    const int farMargin = ScaleToDpi(kLineMarginFar, layout.dpi);
    // The line rises from bottom left to top right, and its round ends reach h beyond both points.
    // At 96 DPI a width of 10 gives h = 5, a start of (13, 47) and an end of (47, 35).
    const POINT start = {rc.left + h + nearMargin, rc.bottom - h - farMargin};
    {
        CPen line(PS_SOLID, lineWidth, colors.line);
        // Declared after the pen so that it is destroyed first: GDI does not delete a pen that is
        // still selected.
        SelectedObject selected(dc, line);
        ::MoveToEx(dc, start.x, start.y, nullptr);
        ::LineTo(dc, rc.right - h - farMargin, rc.top + h + nearMargin);
    }
    if (colors.hatched) {
        // Turns the white line into a grey cross-hatch on white.
        ::SetBkColor(dc, kWhite);
        CBrush hatch;
        hatch.CreateHatchBrush(HS_DIAGCROSS, kHatchGrey);
        // The fill spreads from the line's start until it meets the background colour, so it stays
        // within the line only because the background was painted first, in exactly that border
        // colour.
        SelectedObject selected(dc, hatch);
        ::ExtFloodFill(dc, start.x, start.y, kKeyPreviewBackground, FLOODFILLBORDER);
    }
}

void PaintPalette(CDC& dc, const PickerLayout& layout)
{
    for (int index = 0; index < 28; ++index) {
        dc.FillSolidRect(layout.rcCells[index], g_crPalette[index]);
        FrameInside(dc, layout.rcCells[index], layout.nLineWidth, kBlack);
    }
}

void PaintKeySwatch(CDC& dc, const PickerLayout& layout)
{
    ::SetBkColor(dc, kWhite);
    CBrush hatch;
    hatch.CreateHatchBrush(HS_DIAGCROSS, kHatchGrey);
    ::FillRect(dc, &layout.rcKeySwatch, hatch);
    FrameInside(dc, layout.rcKeySwatch, layout.nLineWidth, kBlack);
}

void PaintWidthSamples(CDC& dc, const PickerLayout& layout, int currentWidth)
{
    CPen black(PS_SOLID, 1, kBlack);
    CBrush dot(kBlack);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int i = 0; i < 5; ++i) {
        const int w = g_nPenWidths[i];
        const RECT& sample = layout.rcSamples[i];
        dc.FillSolidRect(sample, kFrameGrey);
        // The grey left uncovered around this inner fill is the frame. currentWidth is compared
        // unscaled, and a width that is not in the table highlights no sample.
        dc.FillSolidRect(Inset(sample, layout.nLineWidth), w == currentWidth ? kWhite : face);
        SelectedObject selectedPen(dc, black);
        SelectedObject selectedBrush(dc, dot);
        // A dot as wide as the pen draws, centred on the sample's centre pixel.
        const int cx = (sample.left + sample.right - 1) / 2;
        const int cy = (sample.top + sample.bottom - 1) / 2;
        // Ellipse leaves out its right and bottom edges, hence the + 1 below. For the first sample
        // at 96 DPI cx is (276 + 301 - 1) / 2 = 288, and a radius of 5 would cover 283 to 293,
        // even on both sides.
        const int r = ScaleToDpi(w, layout.dpi) / 2;
        ::Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
}

}  // namespace

PickerLayout PickerLayoutAt(UINT dpi)
{
    PickerLayout layout{};
    layout.dpi = dpi;
    layout.rcPreview = Scaled(kPreview, dpi);
    layout.rcKeySwatch = Scaled(kKeySwatch, dpi);
    layout.rcPalette = Scaled(kPalette, dpi);
    layout.rcWidths = Scaled(kWidths, dpi);
    layout.nLineWidth = ScaleToDpi(1, dpi);
    for (int index = 0; index < 28; ++index) {
        // Index 20 is column 6 of row 1, so its cell begins at 76 + 84 = 160 across and 28 + 14 =
        // 42 down.
        const int left = kPalette.left + kCellPitch * (index % kPaletteColumns);
        const int top = kPalette.top + kCellPitch * (index / kPaletteColumns);
        layout.rcCells[index] = ScaledSquare(left, top, kCellSize, dpi);
        // Up to where the next cell begins, within the grid.
        const RECT pick = {left, top, std::min<int>(left + kCellPitch, kPalette.right),
                           std::min<int>(top + kCellPitch, kPalette.bottom)};
        // Clipping matters in the last column and row: column 13 begins at 258 and would reach
        // 272, one pixel past the grid. Inside the grid the pick areas touch, so a press on a gap
        // picks the cell left of or above it.
        layout.rcCellPicks[index] = Scaled(pick, dpi);
    }
    for (int i = 0; i < 5; ++i) {
        const int left = kWidths.left + kSamplePitch * i;
        layout.rcSamples[i] = ScaledSquare(left, kWidths.top, kSampleSize, dpi);
        layout.rcSamplePicks[i] = Scaled({left, kWidths.top, left + kSamplePitch, kWidths.bottom}, dpi);
    }
    return layout;
}

// PtInRect leaves out the right and bottom edges, so neighbouring areas never both match. At 96
// DPI a press at (100, 45) falls in column 1 of row 1, index 15, and picks 0x00C0C0C0. The field
// that does not belong to the kind keeps its default 0.
PickerHit HitTestPickers(const PickerLayout& layout, POINT pt)
{
    PickerHit hit;
    for (int index = 0; index < 28; ++index)
        if (::PtInRect(&layout.rcCellPicks[index], pt)) {
            hit.kind = PickerHit::Kind::Color;
            hit.color = g_crPalette[index];
            return hit;
        }
    if (::PtInRect(&layout.rcKeySwatch, pt)) {
        hit.kind = PickerHit::Kind::Color;
        hit.color = g_crKeyColor;
        return hit;
    }
    for (int i = 0; i < 5; ++i)
        if (::PtInRect(&layout.rcSamplePicks[i], pt)) {
            hit.kind = PickerHit::Kind::Width;
            hit.width = g_nPenWidths[i];
            return hit;
        }
    return hit;
}

PreviewColors PreviewColorsFor(COLORREF pen)
{
    if (pen == g_crKeyColor)
        return {kKeyPreviewBackground, kWhite, true};
    // Light pens get a dark background and the others a light one, to keep the line visible:
    // yellow averages (255 + 255 + 0) / 3 = 170 and gets the dark grey, pure blue averages 85 and
    // gets the light one.
    const int average = (GetRValue(pen) + GetGValue(pen) + GetBValue(pen)) / 3;
    return {average > 160 ? 0x00666666u : 0x00EEEEEEu, pen, false};
}

// The width must be the unscaled one: PaintPreview scales it itself and PaintWidthSamples looks
// for it in g_nPenWidths. At 192 DPI, passing 20 for a 10-pixel pen would highlight the wrong
// sample.
void PaintPickers(CDC& dc, const PickerLayout& layout, COLORREF pen, int width)
{
    SelectedObject nullPen(dc, ::GetStockObject(NULL_PEN));
    SelectedObject nullBrush(dc, ::GetStockObject(NULL_BRUSH));
    PaintPreview(dc, layout, pen, width);
    PaintPalette(dc, layout);
    PaintKeySwatch(dc, layout);
    PaintWidthSamples(dc, layout, width);
}
