// The floating toolbar: the program's main window. One row of image buttons
// (eleven tools working as a radio group, Clear, minimise, close) and, under
// them, the painted pen preview and colour and width pickers. It keeps no
// drawing state of its own besides a mirror of the pen for the preview;
// every choice goes straight to the canvas.
#pragma once

#include "framework/afxwin.h"
#include "framework/displayscale.h"
#include "shapes/toolkind.h"
#include "toolbar/dialogunitlayout.h"
#include "toolbar/pickers.h"
#include "toolbar/toolbarcommands.h"
#include "widgets/shadebutton.h"

#include <optional>

class ToolbarDialog : public CDialog {
public:
    explicit ToolbarDialog(ToolbarCommands& commands, CWnd* parent = nullptr);

    // Before the window exists: the pen and the place remembered from the
    // last run (a place that is not on a monitor any more is ignored).
    void RestoreChoices(COLORREF color, int width, std::optional<POINT> topLeft);

    // The Release command; the mouse hook calls it on a right click.
    void OnRelease();
    // The command of the tool's button, as if it had been clicked.
    void ChooseTool(ToolKind tool);
    void PickColor(COLORREF color);
    void PickWidth(int width);
    // The width `steps` samples along from the current one (negative:
    // narrower), kept within the five.
    void StepWidth(int steps);
    // Near the primary monitor's top-right corner, where the toolbar opens.
    void MoveToStartPosition();

    int PenWidth() const { return m_nCurrentWidth; }
    // Where the pickers are painted now.
    const PickerLayout& GetPickerLayout() const { return m_pickers; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // Drops the keys the toolbar must not act on (toolbarkeys.h).
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnHighlighter();
    void OnLine();
    void OnEraser();
    void OnFilledRectangle();
    void OnRectangle();
    void OnEllipse();
    void OnFilledEllipse();
    void OnArrow();
    void OnText();
    void OnVanishingInk();
    void OnClear();
    void OnMinimize();

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnLButtonDown(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnClose();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    // The toolbar was moved to a monitor of another scale.
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    // Opens the toolbar's menu (toolbarmenu.h).
    LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct ButtonSetup;
    static const ButtonSetup s_buttons[];

    void SetupButton(ShadeButton& button, LPCSTR tooltip);
    // Lays the controls, the buttons' faces and pictures, and the pickers
    // out at `dpi`.
    void LayOut(UINT dpi);
    void ScaleButton(ShadeButton& button, UINT bitmapId, UINT dpi);
    void SetCurrentToolButton(ShadeButton* button);
    void SelectTool(ShadeButton& button, ToolKind tool);

    ToolbarCommands& m_commands;
    CWnd m_stcPickerFrame;
    ShadeButton m_btnClose;
    ShadeButton m_btnMinimize;
    ShadeButton m_btnRelease;
    ShadeButton m_btnHighlighter;
    ShadeButton m_btnLine;
    ShadeButton m_btnEraser;
    ShadeButton m_btnFilledRectangle;
    ShadeButton m_btnRectangle;
    ShadeButton m_btnEllipse;
    ShadeButton m_btnFilledEllipse;
    ShadeButton m_btnArrow;
    ShadeButton m_btnText;
    ShadeButton m_btnVanishingInk;
    ShadeButton m_btnClear;
    HICON m_hIcon = nullptr;
    POINT m_ptDragOffset = {-1, -1};
    COLORREF m_crCurrent = 0x00FF0000;
    int m_nCurrentWidth = 10;
    DialogUnitLayout m_layout;
    PickerLayout m_pickers = PickerLayoutAt(g_nReferenceDpi);
    ShadeButton* m_pCurrentToolButton = nullptr;
    std::optional<POINT> m_ptRestored;
};
