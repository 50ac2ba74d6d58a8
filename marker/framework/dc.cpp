/*
 * Wraps the GDI calls on a device context and gives each context back in the way it was obtained.
 * Memory contexts are marked as owned and deleted by DeleteDC, while the paint and client classes
 * release theirs in their own destructors. The base destructor then runs too, but finds nothing
 * owned and just clears the handle.
 */
#include "framework/dc.h"

#include "framework/gdiobjects.h"
#include "framework/wnd.h"

CDC::~CDC() { DeleteDC(); }

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // Lets go of an earlier context first, so the object can be used again.
    DeleteDC();
    m_hDC = ::CreateCompatibleDC(dc ? dc->GetSafeHdc() : nullptr);
    m_bOwned = m_hDC != nullptr;
    return m_bOwned;
}

void CDC::DeleteDC()
{
    if (m_bOwned)
        ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_bOwned = false;
}

HGDIOBJ CDC::SelectObject(CGdiObject* object) { return ::SelectObject(m_hDC, object->GetSafeHandle()); }

HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }

int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    // Opaque text output without any text fills the rectangle with the background colour, so no
    // brush is needed; the previous colour is put back afterwards.
    COLORREF previous = ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->GetSafeHdc() : nullptr, xSource, ySource,
                    rop);
}

POINT CDC::SetViewportOrg(int x, int y)
{
    POINT previous{};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

// A null window gives GetDC a null handle, which means the screen; the same handle is kept for
// ReleaseDC.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, m_hDC); }
