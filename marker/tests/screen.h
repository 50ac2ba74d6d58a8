// Reading the screen back: a copy of the whole screen (or a part) in
// memory, its pixels, and saving it as a screenshot under the test
// artefacts folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class ScreenCapture {
public:
    // Copies the screen rectangle `area` (the whole screen by default).
    ScreenCapture();
    explicit ScreenCapture(const RECT& area);
    // Copies `area` of any device context (a memory picture built by a test).
    ScreenCapture(HDC source, const RECT& area);

    COLORREF Pixel(int x, int y) const;  // screen coordinates
    // Whether `other` holds the same pixels (of an area of the same size).
    bool SamePixels(const ScreenCapture& other) const
    {
        return m_nWidth == other.m_nWidth && m_pixels == other.m_pixels;
    }
    const RECT& Area() const { return m_area; }
    // Writes a 24-bit BMP into the artefacts folder (LUMBRA_ARTIFACTS,
    // else the working folder); returns its path.
    std::string Save(const std::string& name) const;

private:
    RECT m_area;
    int m_nWidth;
    int m_nHeight;
    std::vector<std::uint32_t> m_pixels;  // top-down rows of 0x00RRGGBB
};

RECT ScreenRect();

// `area` of the screen once two reads 100 ms apart agree: a compositing
// manager repaints a moment after the program.
ScreenCapture SteadyScreen(const RECT& area);
