#include "toolbar/pickers.h"

#include "framework/dc.h"
#include "framework/gdiobjects.h"
#include "framework/selectedobject.h"

const COLORREF g_crPalette[28] = {
    0x00000000, 0x00808080, 0x00000080, 0x00008080, 0x00008000, 0x00808000, 0x00800000,
    0x00800080, 0x00408080, 0x00804040, 0x00FF8000, 0x00804000, 0x00FF0080, 0x00004080,
    0x00FFFFFF, 0x00C0C0C0, 0x000000FF, 0x0000FFFF, 0x0000FF00, 0x00FFFF00, 0x00FF0000,
    0x00FF00FF, 0x0080FFFF, 0x0080FF00, 0x00FFFF80, 0x00FF8080, 0x008000FF, 0x004080FF,
};

const int g_nPenWidths[5] = {2, 6, 10, 16, 20};

namespace {

constexpr int kPaletteColumns = 14;
constexpr int kCellPitch = 14;
constexpr int kCellSize = 13;
constexpr int kSamplePitch = 26;
constexpr int kSampleSize = 25;
constexpr COLORREF kFrameGrey = 0x00646464;
constexpr COLORREF kHatchGrey = 0x00A0A0A0;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kKeyPreviewBackground = 0x00FF6666;

void PaintPreview(CDC& dc, const RECT& rc, COLORREF pen, int width) {
    const PreviewColors colors = PreviewColorsFor(pen);
    dc.FillSolidRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, colors.background);
    {
        CPen outline(PS_SOLID, 1, kFrameGrey);
        SelectedObject selected(dc, outline);
        ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    }
    const int h = width / 2;
    const POINT start = {rc.left + h + 2, rc.bottom - h - 3};
    {
        CPen line(PS_SOLID, width, colors.line);
        SelectedObject selected(dc, line);
        ::MoveToEx(dc, start.x, start.y, nullptr);
        ::LineTo(dc, rc.right - h - 3, rc.top + h + 2);
    }
    if (colors.hatched) {
        // Turns the white line into a grey cross-hatch on white.
        ::SetBkColor(dc, kWhite);
        CBrush hatch;
        hatch.CreateHatchBrush(HS_DIAGCROSS, kHatchGrey);
        SelectedObject selected(dc, hatch);
        ::ExtFloodFill(dc, start.x, start.y, kKeyPreviewBackground, FLOODFILLBORDER);
    }
}

void PaintPalette(CDC& dc, const RECT& rc) {
    CPen black(PS_SOLID, 1, kBlack);
    SelectedObject selected(dc, black);
    for (int index = 0; index < 28; ++index) {
        const int x = rc.left + kCellPitch * (index % kPaletteColumns);
        const int y = rc.top + kCellPitch * (index / kPaletteColumns);
        dc.FillSolidRect(x, y, kCellSize, kCellSize, g_crPalette[index]);
        ::Rectangle(dc, x, y, x + kCellSize, y + kCellSize);
    }
}

void PaintKeySwatch(CDC& dc, const RECT& rc) {
    ::SetBkColor(dc, kWhite);
    CPen black(PS_SOLID, 1, kBlack);
    CBrush hatch;
    hatch.CreateHatchBrush(HS_DIAGCROSS, kHatchGrey);
    SelectedObject selectedPen(dc, black);
    SelectedObject selectedBrush(dc, hatch);
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
}

void PaintWidthSamples(CDC& dc, const RECT& rc, int currentWidth) {
    CPen black(PS_SOLID, 1, kBlack);
    CBrush dot(kBlack);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int i = 0; i < 5; ++i) {
        const int w = g_nPenWidths[i];
        const int x0 = rc.left + kSamplePitch * i;
        const int y0 = rc.top;
        dc.FillSolidRect(x0, y0, kSampleSize, kSampleSize, kFrameGrey);
        dc.FillSolidRect(x0 + 1, y0 + 1, kSampleSize - 2, kSampleSize - 2,
                  w == currentWidth ? kWhite : face);
        SelectedObject selectedPen(dc, black);
        SelectedObject selectedBrush(dc, dot);
        const int cx = x0 + 12, cy = y0 + 12, r = w / 2;
        ::Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
}

}  // namespace

PickerHit HitTestPickers(const PickerAreas& areas, POINT pt) {
    PickerHit hit;
    if (::PtInRect(&areas.rcPalette, pt)) {
        const int column = (pt.x - areas.rcPalette.left) / kCellPitch;
        const int row = (pt.y - areas.rcPalette.top) / kCellPitch;
        hit.kind = PickerHit::Kind::Color;
        hit.color = g_crPalette[kPaletteColumns * row + column];
    } else if (::PtInRect(&areas.rcKeySwatch, pt)) {
        hit.kind = PickerHit::Kind::Color;
        hit.color = g_crKeyColor;
    } else if (::PtInRect(&areas.rcWidths, pt)) {
        const int sample = (pt.x - areas.rcWidths.left) / kSamplePitch;
        if (sample < 5) {
            hit.kind = PickerHit::Kind::Width;
            hit.width = g_nPenWidths[sample];
        }
    }
    return hit;
}

PreviewColors PreviewColorsFor(COLORREF pen) {
    if (pen == g_crKeyColor) return {kKeyPreviewBackground, kWhite, true};
    const int average = (GetRValue(pen) + GetGValue(pen) + GetBValue(pen)) / 3;
    return {average > 160 ? 0x00666666u : 0x00EEEEEEu, pen, false};
}

void PaintPickers(CDC& dc, const PickerAreas& areas, COLORREF pen, int width) {
    SelectedObject nullPen(dc, ::GetStockObject(NULL_PEN));
    SelectedObject nullBrush(dc, ::GetStockObject(NULL_BRUSH));
    PaintPreview(dc, areas.rcPreview, pen, width);
    PaintPalette(dc, areas.rcPalette);
    PaintKeySwatch(dc, areas.rcKeySwatch);
    PaintWidthSamples(dc, areas.rcWidths, width);
}
