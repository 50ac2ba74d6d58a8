/*
 * Generates a normal and a hover picture at the button's current size, and picks one at each
 * background paint from the hover and pressed flags kept by HoverButton.
 */
#include "widgets/shadebutton.h"

void ShadeButton::SetShade(ShadeKind kind, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color)
{
    RECT rect;
    GetWindowRect(&rect);
    BuildShadedFaces(m_imgNormal, m_imgHover, rect.right - rect.left, rect.bottom - rect.top, kind,
                     granularity, highlight, coloring, color, SystemFaceColours(), PlatformRandom());
}

void ShadeButton::OnDrawBackground(CDC* dc, RECT* rect)
{
    if (m_imgNormal.IsEmpty()) {
        HoverButton::OnDrawBackground(dc, rect);
    } else if (!m_bHover) {
        // Hover is tested before the press, so a button pressed without hover keeps its normal,
        // unshifted face.
        m_imgNormal.Draw(*dc, 0, 0);
    } else if (m_bPressed) {
        // The edge drawn next covers the uncovered top row and left column.
        m_imgHover.Draw(*dc, 1, 1);
    } else {
        m_imgHover.Draw(*dc, 0, 0);
    }
}
