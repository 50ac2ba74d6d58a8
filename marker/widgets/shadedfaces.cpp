/*
 * Generates a picture in two independent parts: a 256-entry colour ramp, tinted by blending, and
 * pixel indices into that ramp, made of optional scratches, a light gradient and noise.
 * BuildShadedFaces runs the steps in order, then copies the result and blends only the copy's
 * palette, so both faces share the same pixels. Colours and random numbers come in as parameters,
 * so equal inputs give equal pictures.
 */
#include "widgets/shadedfaces.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kRandomMax = 32767;
// For a longer side kRandomMax / side would be 0, and DrawScratches divides by that quotient.
constexpr int kMaxFaceSide = 32767;

}  // namespace

RandomSource PlatformRandom()
{
    return [] { return std::rand() & kRandomMax; };
}

FaceColours SystemFaceColours()
{
    return FaceColours{::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE),
                       ::GetSysColor(COLOR_BTNHIGHLIGHT)};
}

void SetRampPalette(PaletteImage& image, const FaceColours& colours)
{
    // Per channel: (a × wa + b × wb) / 128 with integer division.
    auto mix = [&image](int index, COLORREF a, int wa, COLORREF b, int wb) {
        image.SetPaletteEntry(index, (GetRValue(a) * wa + GetRValue(b) * wb) / 128,
                              (GetGValue(a) * wa + GetGValue(b) * wb) / 128,
                              (GetBValue(a) * wa + GetBValue(b) * wb) / 128);
    };
    for (int i = 0; i <= 128; ++i)
        mix(i, colours.face, i, colours.shadow, 128 - i);
    // Starts at entry 128, replacing the pure face colour written there by the first loop, and
    // ends with the pure highlight at 255.
    for (int i = 1; i <= 128; ++i)
        mix(i + 127, colours.face, 128 - i, colours.highlight, i);
}

void DrawScratches(PaletteImage& image, const RandomSource& random)
{
    const int w = image.Width();
    const int h = image.Height();
    for (int n = 0; n < 200; ++n) {
        // The result can reach w itself: for w = 30 the divisor is 1092, and 32767 / 1092 = 30.
        // SetPixel drops such points.
        const int x0 = random() / (kRandomMax / w);
        const int y0 = random() / (kRandomMax / h);
        const int len = random() / (kRandomMax / std::min(w, h));
        const int half = len / 2;
        const BYTE shade = static_cast<BYTE>(random() / 819);
        for (int i = 0; i < half; ++i) {
            if (x0 - i > 0 && y0 + i < h)
                image.SetPixel(x0 - i, y0 + i, shade);
            // The second diagonal is tested at x0 + i but drawn mirrored at
            // w − x0 + i; SetPixel drops what falls outside.
            if (x0 + i < w && y0 - i > 0)
                image.SetPixel(w - x0 + i, y0 - i, shade);
        }
    }
}

void AddLightRamp(PaletteImage& image, BYTE granularity, const RandomSource& random)
{
    BYTE* row = image.Bits();
    if (!row)
        return;
    const int w = image.Width();
    const int h = image.Height();
    // Leaves room for the scratch shades (up to 40) and the noise. At granularity 0, d is 107, so
    // a pixel stays within 107 + 106 + 40 = 253 before noise.
    const int d = (255 - 2 * granularity - 40) / 2;
    // The lower bound of 1 avoids a division by zero at granularity 0; the noise is then 1 for a
    // random value of 32767 and otherwise 0.
    const int noiseDivisor = kRandomMax / std::max(2 * granularity, 1);
    // Stored rows run upward from the picture's bottom row.
    for (int r = 0; r < h; ++r, row += image.Stride()) {
        for (int x = 0; x < w; ++x) {
            row[x] = static_cast<BYTE>(row[x] + (d * (w - x)) / w + (r * d) / h);
            row[x] = static_cast<BYTE>(row[x] + random() / noiseDivisor);
        }
    }
}

void FillPattern(PaletteImage& image, ShadeKind kind, BYTE granularity, const RandomSource& random)
{
    // A new image's pixels are uninitialised, and the ramp adds to what is already there.
    image.Fill(0);
    if (kind == ShadeScratched)
        DrawScratches(image, random);
    AddLightRamp(image, granularity, random);
}

void BuildShadedFaces(PaletteImage& normal, PaletteImage& hover, int width, int height, ShadeKind kind,
                      BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color,
                      const FaceColours& colours, const RandomSource& random)
{
    // Cleared first, so that each early return below leaves both faces empty.
    hover.Clear();
    if (width < 1 || height < 1 || width > kMaxFaceSide || height > kMaxFaceSide) {
        normal.Clear();
        return;
    }
    if (!normal.Create(width, height, 8))
        return;
    SetRampPalette(normal, colours);
    normal.BlendPalette(color, coloring);
    FillPattern(normal, kind, granularity, random);
    hover.CopyFrom(normal);
    hover.BlendPalette(colours.highlight, highlight);
}
