// Device contexts. CDC wraps an HDC: one made with CreateCompatibleDC is
// deleted with the object; one borrowed (CDC(HDC)) is left alone. CPaintDC
// and CClientDC pair BeginPaint/EndPaint and GetDC/ReleaseDC.
#pragma once

#include <windows.h>

class CGdiObject;
class CRgn;
class CBrush;
class CWnd;

class CDC {
public:
    CDC() = default;
    explicit CDC(HDC borrowed) : m_hDC(borrowed) {}
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // A memory context compatible with `dc`, or with the screen for nullptr.
    BOOL CreateCompatibleDC(CDC* dc);
    void DeleteDC();

    // Returns the object selected before.
    HGDIOBJ SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);

    int GetDeviceCaps(int index) const;
    // Where logical (0, 0) lands on the device; returns the previous origin.
    POINT SetViewportOrg(int x, int y);
    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
    COLORREF GetPixel(int x, int y) const;

protected:
    HDC m_hDC = nullptr;

private:
    bool m_bOwned = false;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};

// The client area of a window, or the whole screen for nullptr.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};
