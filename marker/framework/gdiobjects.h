// GDI object wrappers. Each object owns its handle and deletes it when
// destroyed; copying is not allowed, moving is. Detach() hands the handle on
// (the one use: a region given to a window as its shape).
#pragma once

#include <windows.h>

#include <vector>

class CGdiObject {
public:
    CGdiObject() = default;
    ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    CGdiObject(CGdiObject&& other) noexcept;
    CGdiObject& operator=(CGdiObject&& other) noexcept;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Takes ownership of an existing handle (deleting the one held before).
    void Attach(HGDIOBJ object);
    // Gives the handle away; this object no longer deletes it.
    HGDIOBJ Detach();
    void DeleteObject();

protected:
    HGDIOBJ m_hObject = nullptr;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int style, COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* font);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CDC;

class CBitmap : public CGdiObject {
public:
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL LoadBitmap(UINT resourceId);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CRgn : public CGdiObject {
public:
    CRgn() = default;
    // Takes ownership of a region handed over by a function that made it.
    static CRgn FromHandle(HRGN region);

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT& rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // this = first <mode> second; returns the region kind (NULLREGION, ...).
    int CombineRgn(HRGN first, HRGN second, int mode);
    int CopyRgn(HRGN source);
    int OffsetRgn(int dx, int dy);
    int GetRgnBox(RECT* box) const;
    BOOL PtInRegion(int x, int y) const;
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

// The rectangles `region` is made of (GetRegionData).
std::vector<RECT> RegionRects(HRGN region);
