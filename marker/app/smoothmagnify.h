// Magnifying a picture smoothly: each pixel of the result is the picture
// interpolated bilinearly at the point it shows, so that edges and text
// stay smooth rather than turning into blocks. Done once per
// magnification, so that panning the zoom only copies pixels (the
// system's own smooth stretching takes tens of milliseconds per frame).
#pragma once

#include <cstdint>

// `source` (`sourceWidth` x `sourceHeight` pixels, rows top-down,
// 0x00RRGGBB) magnified `scale` times into `target` (`targetWidth` x
// `targetHeight`): the target pixel (x, y) shows the source at
// ((x + 0.5) / scale - 0.5, (y + 0.5) / scale - 0.5), held to the
// picture's edges.
void MagnifySmoothly(const std::uint32_t* source, int sourceWidth, int sourceHeight, double scale,
                     std::uint32_t* target, int targetWidth, int targetHeight);
