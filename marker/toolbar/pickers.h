// The colour and width pickers painted under the toolbar's buttons: the pen
// preview, the hatched key-colour swatch, the 28-colour grid and the five
// width samples. They are not controls: the toolbar paints them in its
// OnPaint and hit-tests them in its OnLButtonDown.
#pragma once

#include "framework/dc.h"

#include <windows.h>

// The canvas background and the colour of erasing; offered as a pen colour.
constexpr COLORREF g_crKeyColor = 0x00CCBBAA;

extern const COLORREF g_crPalette[28];
extern const int g_nPenWidths[5];

// Where the pickers lie at one display scale, in client pixels (left and
// top edges included). At 96 DPI the preview is (6,28)-(55,55), the key
// swatch (60,28)-(74,55), the 14 x 2 colour grid (76,28)-(271,55) with
// 13-pixel cells at a pitch of 14, and the five 25-pixel width samples
// (276,28)-(425,55) at a pitch of 26; at another scale every edge is that
// one scaled, so the pickers are the same picture, only larger.
struct PickerLayout {
    UINT dpi;
    RECT rcPreview;
    RECT rcKeySwatch;
    RECT rcPalette;
    RECT rcWidths;
    RECT rcCells[28];       // painted squares, row 0 first
    RECT rcCellPicks[28];   // each cell with the gap right of and below it
    RECT rcSamples[5];      // painted squares
    RECT rcSamplePicks[5];  // each sample with the gap right of it
    int nLineWidth;         // outlines and frames
};

PickerLayout PickerLayoutAt(UINT dpi);

// What a press at a client point picks.
struct PickerHit {
    enum class Kind { None, Color, Width };
    Kind kind = Kind::None;
    COLORREF color = 0;
    int width = 0;
};

// The colour grid, then the key swatch, then the width samples. A press on
// the preview, between the areas or right of the last width sample picks
// nothing (the toolbar then starts a drag).
PickerHit HitTestPickers(const PickerLayout& layout, POINT pt);

// How the preview shows a pen colour: a line in `line` on `background`;
// for the key colour the line is cross-hatched.
struct PreviewColors {
    COLORREF background;
    COLORREF line;
    bool hatched;
};
PreviewColors PreviewColorsFor(COLORREF pen);

// Paints the preview of the pen (colour, width at 96 DPI; the preview
// shows it as wide as the canvas draws it at the layout's scale) and all
// three pickers.
void PaintPickers(CDC& dc, const PickerLayout& layout, COLORREF pen, int width);
