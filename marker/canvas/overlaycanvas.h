// The full-desktop canvas: a disabled, always-on-top popup whose window
// shape is always the union of the strokes drawn, so that only the strokes
// show and everything around them stays usable. It takes no input itself:
// the mouse hook drives its stroke operations.
#pragma once

#include "canvas/canvashost.h"
#include "canvas/drawinghistory.h"
#include "framework/afxwin.h"
#include "framework/criticalsection.h"
#include "shapes/shape.h"
#include "shapes/toolkind.h"

#include <memory>

class OverlayCanvas : public CDialog {
public:
    explicit OverlayCanvas(CanvasHost& host);
    ~OverlayCanvas() override;

    // Toolbar commands.
    void SelectTool(ToolKind tool);
    void ClearAll();
    void SetPen(COLORREF color, int width);
    // Take back the last change to the drawing (stroke, erasing, Clear),
    // or make it again; false when there is none.
    bool Undo();
    bool Redo();
    // Forgets every change (the drawing was replaced as a whole).
    void ForgetHistory() { m_history.Clear(); }
    // Whether changes are recorded (on unless the benchmark measures
    // without it).
    void KeepHistory(bool keep) { m_bKeepHistory = keep; }
    const DrawingHistory& History() const { return m_history; }

    // Stroke operations, driven by the mouse hook.
    void BeginStroke(POINT pt);
    void DragStroke(POINT pt);
    void EndStroke(POINT pt, bool commit);
    void InvalidateStroke();
    // Routes one mouse event of the desktop; false swallows it.
    bool OnMouseHook(UINT message, POINT pt);

    BOOL OnInitDialog() override;

    ToolKind GetTool() const { return m_nTool; }
    bool IsStroking() const { return m_pStroke != nullptr; }
    // The image of the finished strokes over the key colour.
    const CDC& GetCommittedImage() const { return m_dcCommitted; }

    static constexpr COLORREF KeyColor = 0x00CCBBAA;

protected:
    void OnPaint();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    bool IsErasing() const { return m_pStroke->GetColor() == m_crKey; }
    RECT ImageRect() const;
    // Puts one side of a change back and shows it.
    void Restore(const DrawingPatch& patch);

    CanvasHost& m_host;
    const COLORREF m_crKey = KeyColor;
    COLORREF m_crPen = 0x00FF0000;
    int m_nPenWidth = 10;
    ToolKind m_nTool = ToolRelease;
    HCURSOR m_hToolCursor = nullptr;
    HCURSOR m_hCursors[ToolFilledEllipse + 1] = {};
    CCriticalSection m_lock;
    std::unique_ptr<Shape> m_pStroke;
    CBitmap m_bmpCommitted;
    CDC m_dcCommitted;
    CRgn m_hrgnDrawn;
    bool m_bRegionDirty = false;
    CBitmap m_bmpScratch;
    CDC m_dcScratch;
    DrawingHistory m_history;
    bool m_bKeepHistory = true;
};
