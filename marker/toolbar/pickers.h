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

// Client-pixel rectangles of the four areas, left and top edges included.
struct PickerAreas {
    RECT rcPreview;
    RECT rcKeySwatch;
    RECT rcPalette;
    RECT rcWidths;
};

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
PickerHit HitTestPickers(const PickerAreas& areas, POINT pt);

// How the preview shows a pen colour: a line in `line` on `background`;
// for the key colour the line is cross-hatched.
struct PreviewColors {
    COLORREF background;
    COLORREF line;
    bool hatched;
};
PreviewColors PreviewColorsFor(COLORREF pen);

// Paints the preview of the pen (colour, width) and all three pickers.
void PaintPickers(CDC& dc, const PickerAreas& areas, COLORREF pen, int width);
