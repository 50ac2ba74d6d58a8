// Selects a pen, brush or other GDI object into a device context for one
// scope and puts the previous one back.
#pragma once

#include "framework/gdiobjects.h"

#include <windows.h>

class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_hDC(dc), m_hPrevious(::SelectObject(dc, object)) {}
    SelectedObject(HDC dc, const CGdiObject& object) : SelectedObject(dc, object.GetSafeHandle()) {}
    ~SelectedObject() { ::SelectObject(m_hDC, m_hPrevious); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hPrevious;
};
