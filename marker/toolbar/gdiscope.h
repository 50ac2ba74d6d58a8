// Scope guards for the GDI objects the toolbar paints with.
#pragma once

#include <windows.h>

// Owns a pen, brush or other GDI object and deletes it.
class GdiObject {
public:
    explicit GdiObject(HGDIOBJ object) : m_hObject(object) {}
    ~GdiObject() { if (m_hObject) ::DeleteObject(m_hObject); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    operator HGDIOBJ() const { return m_hObject; }

private:
    HGDIOBJ m_hObject;
};

// Selects an object into a device context and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_hDC(dc), m_hPrevious(::SelectObject(dc, object)) {}
    ~SelectedObject() { ::SelectObject(m_hDC, m_hPrevious); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hPrevious;
};
