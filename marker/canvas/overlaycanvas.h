// The full-desktop canvas. What the user sees of it is a grid of tiles
// (CanvasTile), each shown by a window owned by the canvas window and
// shaped by the strokes drawn within its square, so that only the strokes
// show and everything around them stays usable, and so that a change costs
// what the tiles under it cost, however much is drawn elsewhere. A tile
// gets its window when something first shows in its square. The canvas window
// itself covers the desktop with an empty shape: it orders the tiles above
// it and the cursor window below it. Nothing here takes input: the mouse hook records
// events through the router (OnMouseHook), and the canvas applies them from
// its message queue, several moves at a time when they come faster than
// they are painted. Crisp and smooth ink share all of it: the pictures hold
// colour and coverage per pixel (InkImage), crisp strokes are laid from
// their regions at full coverage, smooth ones from their coverage
// (CoverageMask, blended by BlendStroke), and the tiles are shaped by the
// pixels of non-zero coverage either way.
#pragma once

#include "canvas/canvashost.h"
#include "canvas/canvastile.h"
#include "canvas/drawinghistory.h"
#include "canvas/inkblending.h"
#include "canvas/inkimage.h"
#include "canvas/textbox.h"
#include "canvas/tilegrid.h"
#include "canvas/toolcursors.h"
#include "canvas/vanishingink.h"
#include "framework/afxwin.h"
#include "framework/criticalsection.h"
#include "shapes/coveragemask.h"
#include "shapes/shape.h"
#include "shapes/toolkind.h"

#include <memory>
#include <vector>

class OverlayCanvas : public CDialog {
public:
    explicit OverlayCanvas(CanvasHost& host);
    ~OverlayCanvas() override;

    // Toolbar commands. Each first applies the mouse events recorded so far.
    void SelectTool(ToolKind tool);
    void ClearAll();
    // `width` in pixels at 96 DPI; a stroke is drawn that much wider as the
    // monitor it begins on is scaled.
    void SetPen(COLORREF color, int width);
    COLORREF GetPenColor() const { return m_crPen; }
    int GetPenWidth() const { return m_nPenWidth; }
    // Smooth ink (anti-aliased edges, a see-through highlighter, steadier
    // freehand strokes) or crisp ink, for the strokes begun from now on.
    void SetSmoothInk(bool smooth);
    bool IsSmoothInk() const { return m_bSmoothInk; }
    // While held (a menu of the program is open), the mouse makes no
    // strokes.
    void HoldStrokes(bool hold) { m_bStrokesHeld = hold; }
    // Take back the last change to the drawing (a stroke, an erasing
    // stroke, Clear) or make it again; false when there is none, or while a
    // stroke is in progress.
    bool Undo();
    bool Redo();
    // Whether changes are recorded: always in the program; the benchmark
    // also measures without.
    void KeepHistory(bool keep) { m_bKeepHistory = keep; }
    const DrawingHistory& History() const { return m_history; }

    // Stroke operations. The shape follows at once; the tiles follow at
    // the next turn of the message loop (or at the commit).
    void BeginStroke(POINT pt);
    void DragStroke(POINT pt);
    void EndStroke(POINT pt, bool commit);
    // Routes one mouse event of the desktop; false swallows it. Called by
    // the hook: it only decides and records. `mouseData` is the hook's
    // (the wheel's turn).
    bool OnMouseHook(UINT message, POINT pt, DWORD mouseData = 0);

    // The text tool: opens a text box at `pt`, keeping the text of one
    // already open as ink first.
    void OpenTextBox(POINT pt);
    // Closes the open text box, if any: its text becomes ink (`keep`) or
    // is dropped.
    void CloseTextBox(bool keep);
    TextBox* OpenBox() const { return m_pTextBox.get(); }
    // Puts every window of the ink (tiles, vanishing strokes, the text box)
    // at the top, one by one, over a window just shown over the desktop:
    // Wine 8 moves a window up on the screen only when it becomes the
    // topmost one, not when it is placed behind another.
    void BringInkToTop();
    // Vanishing strokes showing now (released, not yet gone).
    int VanishingStrokes() const { return m_vanishing.Showing(); }

    BOOL OnInitDialog() override;

    ToolKind GetTool() const { return m_nTool; }
    bool IsStroking() const { return m_pStroke != nullptr; }
    // The image of the finished strokes over the key colour, addressed in
    // screen coordinates.
    const CDC& GetCommittedImage() const { return m_imgCommitted.DC(); }
    // What shows of the canvas: the union of its tiles' window shapes, in
    // screen coordinates.
    CRgn CopyVisibleShape() const;
    const std::vector<std::unique_ptr<CanvasTile>>& Tiles() const { return m_tiles; }

    static constexpr COLORREF KeyColor = 0x00CCBBAA;
    // The tiles' side in pixels: small enough that the strokes within one
    // square keep its window shape simple (a window's shape and paint cost
    // follow the rectangles of its shape), large enough that a move
    // touches few of them.
    static constexpr int kTileSize = 64;
    // The smooth highlighter's opacity: black text under yellow stays
    // readable.
    static constexpr std::uint32_t kHighlighterOpacity = 102;  // 40 %

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnInputPending(WPARAM, LPARAM);
    LRESULT OnDisplayChange(WPARAM, LPARAM);
    LRESULT OnWidthStep(WPARAM, LPARAM);
    LRESULT OnTextBoxDone(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Posted by the router for Ctrl+wheel: wParam 1 for a wider pen, 0 for
    // a narrower one.
    static constexpr UINT kWidthStepMessage = WM_APP + 2;

    // A mouse event the router recorded for the canvas.
    struct StrokeEvent {
        enum class Kind { Begin, Drag, Commit, Discard, PlaceText } kind;
        POINT pt;
        bool constrained;  // Shift was held
    };

    bool IsErasing() const { return m_pStroke->GetColor() == m_crKey; }
    // A pixel where nothing is drawn.
    std::uint32_t Undrawn() const { return InkPixel(m_crKey, 0); }
    // Switches to the current tool's cursor for another display scale.
    void ShowToolCursorFor(UINT dpi);
    // Covers the virtual screen of `layout`: images, tiles and window,
    // keeping what is drawn where a monitor still shows it.
    void CoverDesktop(const MonitorLayout& layout);
    CRgn CopyDrawnRegion() const;
    void Record(StrokeEvent::Kind kind, POINT pt);
    // A mouse event of a drawing tool outside the toolbar and the text box.
    bool RouteDrawingEvent(UINT message, POINT pt, DWORD mouseData);
    void ScheduleUpdate();
    // Applies the recorded events, then brings the tiles up to date.
    void ProcessInput();
    // Brings the tiles and the on-screen image up to date with the stroke
    // in progress.
    void UpdateStroke();
    void ShowAddedPart(HRGN added, bool erasing);
    void ShowWholeStroke(bool erasing);
    void ShowSmoothStroke(bool erasing);
    // The pixel crisp ink lays (where an erasing stroke passed: undrawn).
    std::uint32_t CrispInk() const;
    // How smooth ink lays the stroke.
    StrokeInk InkOfStroke() const;
    void CommitStroke();
    void DiscardStroke();
    // The finished vanishing stroke leaves the canvas for a window of its
    // own, which takes it away in time.
    void LetStrokeVanish();
    // Draws `shape`, finished, as one committed stroke.
    void CommitShape(std::unique_ptr<Shape> shape);
    // The drawn region within `area`: the tiles' regions joined.
    CRgn DrawnIn(const RECT& area) const;
    // Puts one side of a change back on the canvas and the screen.
    void Restore(const DrawingPatch& patch);

    CanvasHost& m_host;
    const COLORREF m_crKey = KeyColor;
    COLORREF m_crPen = 0x00FF0000;
    int m_nPenWidth = 10;
    ToolKind m_nTool = ToolRelease;
    HCURSOR m_hToolCursor = nullptr;
    ToolCursors m_cursors;
    CCriticalSection m_lock;
    std::unique_ptr<Shape> m_pStroke;
    // The stroke in progress is vanishing ink.
    bool m_bStrokeVanishes = false;
    VanishingInk m_vanishing;
    std::unique_ptr<TextBox> m_pTextBox;
    InkImage m_imgCommitted;
    // What the screen shows: the committed image with the stroke in
    // progress painted over it.
    InkImage m_imgScratch;

    RECT m_rcDesktop{0, 0, 0, 0};
    TileGrid m_grid;
    std::vector<std::unique_ptr<CanvasTile>> m_tiles;

    std::vector<StrokeEvent> m_input;
    // Whether a stroke is in progress once the recorded events are applied.
    bool m_bStrokeOpen = false;
    bool m_bUpdatePosted = false;
    bool m_bStrokeChanged = false;
    // Bounds of the stroke as the tiles show it (shapes made afresh).
    RECT m_rcShown{0, 0, 0, 0};

    bool m_bSmoothInk = false;
    bool m_bStrokesHeld = false;
    // Smooth ink: the mode the stroke in progress was begun in, its
    // coverage, where that lies and the stroke's opacity.
    bool m_bSmoothStroke = false;
    CoverageMask m_mask;
    RECT m_rcTouched{0, 0, 0, 0};
    std::uint32_t m_nStrokeOpacity = 255;

    DrawingHistory m_history;
    bool m_bKeepHistory = true;
};
