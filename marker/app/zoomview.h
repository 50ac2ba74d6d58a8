// The zoom's picture: a copy of one monitor as it showed, magnified over
// that monitor. It is an inert popup like the canvas (the mouse goes to the
// hook, which pans and steps it through PanTo and Step); a change of
// magnification is animated from its message queue. Once a magnification
// is reached the picture is magnified smoothly once, and panning copies
// the part that shows; while animating, and at magnifications whose
// picture would take too much memory, pixels are repeated instead.
#pragma once

#include "framework/afxwin.h"
#include "framework/dibsection.h"

#include <cstdint>
#include <vector>

class ZoomView : public CDialog {
public:
    ZoomView();

    // Shows `picture` (a copy of `monitor`, screen coordinates) over the
    // monitor at the top of the always-on-top windows, magnified twice
    // around `pointer`. Once per view: a zoom makes a view of its own.
    void Show(const RECT& monitor, CBitmap picture, POINT pointer);
    // The pointer moved: the picture follows.
    void PanTo(POINT pointer);
    // The next higher (`steps` > 0) or lower magnification, reached over
    // about 150 ms.
    void Step(int steps);

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    SIZE MonitorSize() const;
    // The part of the picture that shows now (picture coordinates).
    RECT SourceRect() const;
    // Magnifies the picture smoothly at the magnification shown now, when
    // its size allows.
    void MagnifyPicture();

    RECT m_rcMonitor{0, 0, 0, 0};
    CBitmap m_picture;
    CDC m_dcPicture;
    std::vector<std::uint32_t> m_pixels;  // the picture's, rows top-down
    // The picture magnified smoothly, at m_fMagnifiedScale (0: none).
    DibSection m_magnified;
    CDC m_dcMagnified;
    SIZE m_magnifiedSize{0, 0};
    double m_fMagnifiedScale = 0;
    POINT m_ptPointer{0, 0};  // monitor coordinates
    double m_fScale = 1.0;
    // The animation: from m_fFrom to m_fTarget, begun at m_nStartTick.
    double m_fFrom = 1.0;
    double m_fTarget = 1.0;
    ULONGLONG m_nStartTick = 0;
};
