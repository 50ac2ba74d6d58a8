/*
 * Copies a rectangle of the screen into memory once and answers from that copy, so later painting
 * does not change a capture. The constructors lead to one that blits into a 32-bit bitmap; Pixel
 * then takes screen coordinates, not offsets into the area, and Save writes the same pixels as a
 * bitmap file. SteadyScreen takes pairs of captures until the two agree.
 */
#include "tests/screen.h"

#include "framework/afxwin.h"

#include <cstdlib>
#include <fstream>

RECT ScreenRect() { return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

ScreenCapture::ScreenCapture() : ScreenCapture(ScreenRect()) {}

ScreenCapture::ScreenCapture(const RECT& area) : ScreenCapture(CClientDC(nullptr), area) {}

ScreenCapture::ScreenCapture(HDC source, const RECT& area)
    : m_area(area), m_nWidth(area.right - area.left), m_nHeight(area.bottom - area.top)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_nWidth;
    info.bmiHeader.biHeight = -m_nHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    CDC sourceDC(source);
    CDC memory;
    memory.CreateCompatibleDC(&sourceDC);
    void* bits = nullptr;
    CBitmap section;
    section.Attach(::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HGDIOBJ previous = memory.SelectObject(&section);
    memory.BitBlt(0, 0, m_nWidth, m_nHeight, &sourceDC, area.left, area.top, SRCCOPY);
    ::GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // Rows of 32-bit pixels have no padding, so they can be copied as one block; the copy outlives
    // the bitmap.
    m_pixels.assign(first, first + static_cast<size_t>(m_nWidth) * m_nHeight);
    memory.SelectObject(previous);
}

COLORREF ScreenCapture::Pixel(int x, int y) const
{
    std::uint32_t rgb = m_pixels[static_cast<size_t>(y - m_area.top) * m_nWidth + (x - m_area.left)];
    // The bitmap holds 0x00RRGGBB, a COLORREF 0x00BBGGRR, so red and blue change places.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string ScreenCapture::Save(const std::string& name) const
{
    const char* folder = std::getenv("LUMBRA_ARTIFACTS");
    std::string path = (folder && *folder ? std::string(folder) + "\\" : std::string()) + name + ".bmp";

    // Rows in the file are padded to a multiple of 4 bytes: a width of 5 gives 15, stored as 16.
    const int rowBytes = (m_nWidth * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = m_nWidth;
    header.biHeight = m_nHeight;  // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(rowBytes * m_nHeight);
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + header.biSizeImage;

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    std::vector<char> row(rowBytes, 0);
    // A positive height means the bottom row comes first, while m_pixels starts at the top.
    for (int y = m_nHeight - 1; y >= 0; --y) {
        for (int x = 0; x < m_nWidth; ++x) {
            std::uint32_t rgb = m_pixels[static_cast<size_t>(y) * m_nWidth + x];
            row[x * 3] = static_cast<char>(rgb & 0xFF);
            row[x * 3 + 1] = static_cast<char>((rgb >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>((rgb >> 16) & 0xFF);
        }
        out.write(row.data(), rowBytes);
    }
    return path;
}

ScreenCapture SteadyScreen(const RECT& area)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        ScreenCapture first(area);
        ::Sleep(100);
        ScreenCapture second(area);
        if (first.SamePixels(second))
            return second;
    }
    // After 50 tries, at least 5 seconds, an area still changing is captured as it is, with no
    // sign to the caller.
    return ScreenCapture(area);
}
