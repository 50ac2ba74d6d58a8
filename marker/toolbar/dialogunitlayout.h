// Lays a dialog out from its template's dialog units at any display scale,
// with the pixels per unit that the template's "MS Sans Serif" 8-point font
// has on Windows at 96 DPI (1.5 across, 1.625 down), multiplied by the
// scale. The toolbar paints its pickers at fixed positions of that layout,
// so it must not follow the font the platform really gives the dialog:
// where a font is substituted (under Wine 1.75 pixels per unit across) or
// rendered at another size, the controls would drift away from them.
#pragma once

#include <windows.h>

#include <vector>

// Horizontal and vertical dialog base units at 96 DPI: pixels per 4 units
// across and per 8 units down.
constexpr SIZE g_sizeReferenceBaseUnits = {6, 13};

// The dialog's actual base units, as the dialog manager applied them.
SIZE MeasureDialogBaseUnits(HWND dialog);

class DialogUnitLayout {
public:
    // Reads back, in dialog units, where the dialog manager put every child
    // and how large it made the client area. Call once, right after the
    // dialog is created and before anything moves.
    void Capture(HWND dialog);
    // Moves and sizes every child and the client area for `dpi`; the
    // dialog's top-left corner stays where it is.
    void Apply(UINT dpi) const;

    // Dialog units to client pixels at `dpi`.
    static int X(int units, UINT dpi);
    static int Y(int units, UINT dpi);

private:
    struct Child {
        HWND hWnd;
        RECT units;  // left, top, width, height
    };
    HWND m_hDialog = nullptr;
    SIZE m_sizeClientUnits = {};
    std::vector<Child> m_children;
};
