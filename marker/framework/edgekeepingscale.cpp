/*
 * Enlarges bitmaps and cursors by repeating source pixels instead of blending them. Both public
 * functions end in one stretch between two memory DCs; the cursor version takes the cursor apart
 * into its bitmaps, scales each and builds a new cursor from the results. Temporary bitmaps are
 * held by wrappers, so they are freed on every return path.
 */
#include "framework/edgekeepingscale.h"

#include "framework/dc.h"

namespace {

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof(info), &info);
    return {info.bmWidth, info.bmHeight};
}

// Stretches `source` into `target` (already of the target size), pixel for
// pixel from the nearest source pixel.
void StretchNearest(HBITMAP source, SIZE sourceSize, HBITMAP target, SIZE targetSize)
{
    CDC from;
    CDC to;
    from.CreateCompatibleDC(nullptr);
    to.CreateCompatibleDC(nullptr);
    // A bitmap can be selected into only one DC at a time, so neither may be selected elsewhere
    // here. Both are deselected at the end so that their owners can use and delete them.
    HGDIOBJ previousFrom = ::SelectObject(from, source);
    HGDIOBJ previousTo = ::SelectObject(to, target);
    ::SetStretchBltMode(to, COLORONCOLOR);
    ::StretchBlt(to, 0, 0, targetSize.cx, targetSize.cy, from, 0, 0, sourceSize.cx, sourceSize.cy, SRCCOPY);
    ::SelectObject(from, previousFrom);
    ::SelectObject(to, previousTo);
}

}  // namespace

CBitmap ScaleBitmapKeepingEdges(HBITMAP source, int width, int height)
{
    CBitmap scaled;
    // The screen DC gives the bitmap the screen's colour format; a fresh memory DC would give a
    // monochrome one.
    CClientDC screen(nullptr);
    scaled.CreateCompatibleBitmap(&screen, width, height);
    StretchNearest(source, BitmapSize(source), scaled, {width, height});
    return scaled;
}

HCURSOR ScaleCursorKeepingEdges(HCURSOR source, int size)
{
    ICONINFO info{};
    if (!::GetIconInfo(source, &info))
        return nullptr;
    // GetIconInfo makes new bitmaps that the caller must delete, so the wrappers take them over at
    // once.
    CBitmap mask;
    CBitmap colour;
    mask.Attach(info.hbmMask);
    colour.Attach(info.hbmColor);
    const SIZE maskSize = BitmapSize(info.hbmMask);
    // A monochrome cursor keeps its AND and XOR masks one above the other in
    // a single bitmap twice as tall.
    const bool monochrome = colour.GetSafeHandle() == nullptr;
    // The width serves for both axes, because the height of a monochrome mask covers two images.
    // From a 32 pixel cursor to size 48, the mask goes from 32x64 to 48x96 and a hot spot at 10
    // moves to 10 * 48 / 32 = 15.
    const int sourceSide = maskSize.cx;

    CBitmap scaledMask;
    scaledMask.Attach(::CreateBitmap(size, monochrome ? 2 * size : size, 1, 1, nullptr));
    StretchNearest(info.hbmMask, maskSize, scaledMask, {size, monochrome ? 2 * size : size});
    CBitmap scaledColour;
    if (!monochrome)
        scaledColour = ScaleBitmapKeepingEdges(info.hbmColor, size, size);

    ICONINFO scaledInfo{};
    scaledInfo.fIcon = FALSE;
    scaledInfo.xHotspot = static_cast<DWORD>(::MulDiv(static_cast<int>(info.xHotspot), size, sourceSide));
    scaledInfo.yHotspot = static_cast<DWORD>(::MulDiv(static_cast<int>(info.yHotspot), size, sourceSide));
    scaledInfo.hbmMask = scaledMask;
    scaledInfo.hbmColor = monochrome ? nullptr : static_cast<HBITMAP>(scaledColour);
    // The system copies both bitmaps into the cursor, so the wrappers may delete theirs on return.
    return reinterpret_cast<HCURSOR>(::CreateIconIndirect(&scaledInfo));
}
