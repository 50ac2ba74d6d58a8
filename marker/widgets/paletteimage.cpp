/*
 * Holds a bitmap as one heap block, with a member copy of the header from which sizes and offsets
 * are computed. Create fills that member before it allocates, because BlockSize reads it, and the
 * accessors then return pointers into the block. Edits touch only the block; Draw copies the
 * pixels into a DIB section, selects it into a memory context and blits it. Section and context
 * are made on the first draw and dropped by Clear, which Create runs first.
 */
#include "widgets/paletteimage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Other depths get no colour table: their pixels start right after the header, and Palette()
// returns null, which turns the palette and single-pixel methods into no-ops.
WORD PaletteCountFor(WORD bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}  // namespace

BYTE* PaletteImage::Create(int width, int height, WORD bitCount)
{
    Clear();
    // Rows are stored bottom-up, so both sides must be positive; the pixel
    // size must fit the header's 32-bit field.
    const unsigned long long stride = ((1ULL * width * bitCount + 31) / 32) * 4;
    // A negative width wraps to a huge unsigned stride above; the sign tests here reject it before
    // the stride is used.
    if (width <= 0 || height <= 0 || bitCount == 0 || stride * height > 0xFFFFFFFFULL)
        return nullptr;
    // A row of 33 pixels at 8 bits has 264 bits: (264 + 31) / 32 = 9 words, so 36 bytes, 3 of them
    // padding.
    m_nStride = static_cast<DWORD>(stride);
    m_nPaletteCount = PaletteCountFor(bitCount);
    m_header = BITMAPINFOHEADER{};
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = bitCount;
    m_header.biCompression = BI_RGB;
    // BI_RGB would allow 0 here, but BlockSize, Fill and Draw take the pixel byte count from this
    // field.
    m_header.biSizeImage = m_nStride * static_cast<DWORD>(height);

    m_block.reset(new (std::nothrow) BYTE[BlockSize()]);
    if (!m_block) {
        Clear();
        return nullptr;
    }
    // With the header in front, the start of the block can be passed to GDI as a BITMAPINFO.
    std::memcpy(m_block.get(), &m_header, sizeof(m_header));
    return m_block.get();
}

void PaletteImage::Clear()
{
    m_dcMemory.DeleteDC();
    m_bmpSection.DeleteObject();
    // Pointed into the section just deleted.
    m_pSectionBits = nullptr;
    m_block.reset();
    m_header = BITMAPINFOHEADER{};
    m_nStride = 0;
    m_nPaletteCount = 0;
}

void PaletteImage::CopyFrom(const PaletteImage& other)
{
    if (other.IsEmpty()) {
        Clear();
        return;
    }
    if (Create(other.Width(), other.Height(), other.BitCount()))
        std::memcpy(m_block.get(), other.m_block.get(), BlockSize());
}

size_t PaletteImage::BlockSize() const
{
    return sizeof(BITMAPINFOHEADER) + m_nPaletteCount * sizeof(RGBQUAD) + m_header.biSizeImage;
}

RGBQUAD* PaletteImage::Palette() const
{
    return m_block && m_nPaletteCount ? reinterpret_cast<RGBQUAD*>(m_block.get() + sizeof(BITMAPINFOHEADER))
                                      : nullptr;
}

BYTE* PaletteImage::Bits()
{
    return m_block ? m_block.get() + sizeof(BITMAPINFOHEADER) + m_nPaletteCount * sizeof(RGBQUAD) : nullptr;
}

const BYTE* PaletteImage::Bits() const { return const_cast<PaletteImage*>(this)->Bits(); }

void PaletteImage::SetPaletteEntry(int index, int red, int green, int blue)
{
    // The remainder keeps its sign, so 256 wraps to entry 0 while -1 stays -1 and is refused
    // below.
    index %= 256;
    RGBQUAD* palette = Palette();
    if (!palette || index < 0 || index >= m_nPaletteCount)
        return;
    palette[index] = RGBQUAD{static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
}

RGBQUAD PaletteImage::GetPaletteEntry(int index) const
{
    const RGBQUAD* palette = Palette();
    if (!palette || index < 0 || index >= m_nPaletteCount)
        return RGBQUAD{};
    return palette[index];
}

void PaletteImage::BlendPalette(COLORREF color, UINT percent)
{
    RGBQUAD* palette = Palette();
    if (!palette)
        return;
    const UINT p = std::min(percent, 100u);
    // The weights add up to 100, so the result stays in a byte: target 200, old 100 and p 30 give
    // (6000 + 7000) / 100 = 130.
    auto blend = [p](UINT target, BYTE old) {
        return static_cast<BYTE>((target * p + old * (100 - p)) / 100);
    };
    for (WORD i = 0; i < m_nPaletteCount; ++i) {
        RGBQUAD& entry = palette[i];
        entry.rgbRed = blend(GetRValue(color), entry.rgbRed);
        entry.rgbGreen = blend(GetGValue(color), entry.rgbGreen);
        entry.rgbBlue = blend(GetBValue(color), entry.rgbBlue);
    }
}

void PaletteImage::Fill(BYTE index)
{
    if (m_block)
        std::memset(Bits(), index, m_header.biSizeImage);
}

void PaletteImage::SetPixel(int x, int y, BYTE index)
{
    if (!Palette() || x < 0 || x >= Width() || y < 0 || y >= Height())
        return;
    // Rows are stored bottom-up: in a picture 20 rows high, y = 0 is stored row 19 and y = 19 is
    // stored row 0.
    Bits()[static_cast<size_t>(Height() - y - 1) * m_nStride + x] = index;
}

BYTE PaletteImage::GetPixel(int x, int y) const
{
    if (!Palette() || x < 0 || x >= Width() || y < 0 || y >= Height())
        return 0;
    return Bits()[static_cast<size_t>(Height() - y - 1) * m_nStride + x];
}

void PaletteImage::Draw(HDC dc, int x, int y)
{
    if (!m_block)
        return;
    if (!m_bmpSection.GetSafeHandle()) {
        HBITMAP section = ::CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(m_block.get()),
                                             DIB_RGB_COLORS, &m_pSectionBits, nullptr, 0);
        m_bmpSection.Attach(section);
        if (!section || !m_pSectionBits) {
            m_bmpSection.DeleteObject();
            m_pSectionBits = nullptr;
            return;
        }
    }
    // Copied on each draw, so that pixel edits made since the last one show. The section pads its
    // rows to 4 bytes as well, so the two layouts match.
    std::memcpy(m_pSectionBits, Bits(), m_header.biSizeImage);
    if (!m_dcMemory.GetSafeHdc()) {
        CDC target(dc);
        if (!m_dcMemory.CreateCompatibleDC(&target))
            return;
    }
    HGDIOBJ previous = m_dcMemory.SelectObject(&m_bmpSection);
    ::BitBlt(dc, x, y, Width(), Height(), m_dcMemory, 0, 0, SRCCOPY);
    // The section must not stay selected, because Clear deletes it and GDI objects should be out
    // of every context by then.
    m_dcMemory.SelectObject(previous);
}
