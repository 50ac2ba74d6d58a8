/*
 * Keeps each GDI handle under one owner and creates, replaces and releases it through that owner.
 * The creating methods pass the new handle to Attach, which deletes the previous one, so an object
 * can be reused for another creation. When creation fails, Attach receives null: the old handle is
 * gone, the wrapper is empty and the method returns FALSE. A handle must not be selected into a DC
 * when its wrapper lets go of it, since GDI does not delete a selected pen, brush, font or bitmap.
 */
#include "framework/gdiobjects.h"

#include "framework/dc.h"

#include <utility>

CGdiObject::~CGdiObject() { DeleteObject(); }

// Detach empties the source, so only the new object deletes the handle.
CGdiObject::CGdiObject(CGdiObject&& other) noexcept : m_hObject(other.Detach()) {}

CGdiObject& CGdiObject::operator=(CGdiObject&& other) noexcept
{
    if (this != &other)
        Attach(other.Detach());
    return *this;
}

// `object` must not be the handle already held, as that one is deleted first.
void CGdiObject::Attach(HGDIOBJ object)
{
    DeleteObject();
    m_hObject = object;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

// The member is cleared as the handle is passed on, so a second call, or the destructor after it,
// does nothing.
void CGdiObject::DeleteObject()
{
    if (m_hObject)
        ::DeleteObject(std::exchange(m_hObject, nullptr));
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    Attach(::CreateSolidBrush(color));
    return m_hObject != nullptr;
}

BOOL CBrush::CreateHatchBrush(int style, COLORREF color)
{
    Attach(::CreateHatchBrush(style, color));
    return m_hObject != nullptr;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    Attach(::CreatePen(style, width, color));
    return m_hObject != nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font)
{
    Attach(::CreateFontIndirectA(font));
    return m_hObject != nullptr;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    Attach(::CreateCompatibleBitmap(dc->GetSafeHdc(), width, height));
    return m_hObject != nullptr;
}

// The resource is looked up in the program's executable, not in a DLL.
BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    Attach(::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId)));
    return m_hObject != nullptr;
}

CRgn CRgn::FromHandle(HRGN region)
{
    CRgn rgn;
    rgn.Attach(region);
    return rgn;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    Attach(::CreateRectRgn(left, top, right, bottom));
    return m_hObject != nullptr;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT& rect)
{
    Attach(::CreateRectRgnIndirect(&rect));
    return m_hObject != nullptr;
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    Attach(::CreateEllipticRgn(left, top, right, bottom));
    return m_hObject != nullptr;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    Attach(::CreatePolygonRgn(points, count, fillMode));
    return m_hObject != nullptr;
}

// GDI writes the result into an existing region, so this object must already hold one, for
// instance an empty rectangle. The same holds for CopyRgn.
int CRgn::CombineRgn(HRGN first, HRGN second, int mode) { return ::CombineRgn(*this, first, second, mode); }

int CRgn::CopyRgn(HRGN source) { return ::CombineRgn(*this, source, nullptr, RGN_COPY); }

int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }

int CRgn::GetRgnBox(RECT* box) const { return ::GetRgnBox(*this, box); }

BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }

std::vector<RECT> RegionRects(HRGN region)
{
    // The first call, without a buffer, returns the bytes needed, or zero on failure. An empty
    // region still has a header, with a count of 0, and so also yields an empty list.
    std::vector<BYTE> data(::GetRegionData(region, 0, nullptr));
    if (data.empty() ||
        !::GetRegionData(region, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data())))
        return {};
    const auto* header = reinterpret_cast<const RGNDATA*>(data.data());
    const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
    return std::vector<RECT>(rects, rects + header->rdh.nCount);
}
