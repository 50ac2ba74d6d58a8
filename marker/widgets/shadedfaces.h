// The generated faces of the shaded buttons: an 8-bit picture whose palette
// runs from the shadow through the face to the highlight colour, tinted
// toward a chosen colour, and whose pixels follow a pattern; the hover face
// is the same picture with a palette lightened toward the highlight colour.
#pragma once

#include "widgets/paletteimage.h"

#include <windows.h>

#include <functional>

// Pattern numbers. The toolbar uses only ShadeScratched, a light ramp from
// the top-left corner crossed by faint diagonal scratches; every other
// number gives the same ramp without scratches.
using ShadeKind = int;
constexpr ShadeKind ShadeScratched = 8;

// Uniform integers 0..32767. The program uses the C library's generator,
// never seeded, so every run draws the same scratches.
using RandomSource = std::function<int()>;
RandomSource PlatformRandom();

struct FaceColours {
    COLORREF shadow;
    COLORREF face;
    COLORREF highlight;
};
// The system's button colours of this moment.
FaceColours SystemFaceColours();

// Entries 0..128 from shadow to face, 128..255 from face to highlight.
void SetRampPalette(PaletteImage& image, const FaceColours& colours);
// 200 short rising diagonals of indices 0..40; the ramp added afterwards
// turns them into faint lighter lines.
void DrawScratches(PaletteImage& image, const RandomSource& random);
// Adds a ramp brightest at the top-left and darkest at the bottom-right,
// plus noise of 0..2 × granularity per pixel.
void AddLightRamp(PaletteImage& image, BYTE granularity, const RandomSource& random);
// The pixels of pattern `kind` (the palette is left alone).
void FillPattern(PaletteImage& image, ShadeKind kind, BYTE granularity, const RandomSource& random);

// Builds both faces for a `width` × `height` button. The pattern divides by
// the size, so a size outside 1..32767 leaves both faces empty.
void BuildShadedFaces(PaletteImage& normal, PaletteImage& hover, int width, int height, ShadeKind kind,
                      BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color,
                      const FaceColours& colours, const RandomSource& random);
