// ShadeButton: a HoverButton whose face is one of two generated shaded
// pictures, the normal one or, under the pointer, the lighter hover one.
#pragma once

#include "widgets/hoverbutton.h"
#include "widgets/paletteimage.h"
#include "widgets/shadedfaces.h"

class ShadeButton : public HoverButton {
public:
    // Generates both faces for the button's current window size, with the
    // system colours of this moment; they keep those colours afterwards.
    void SetShade(ShadeKind kind, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color);

    const PaletteImage& NormalFace() const { return m_imgNormal; }
    const PaletteImage& HoverFace() const { return m_imgHover; }

protected:
    // Until SetShade runs, the plain face of the base class.
    void OnDrawBackground(CDC* dc, RECT* rect) override;

private:
    PaletteImage m_imgNormal;
    PaletteImage m_imgHover;
};
