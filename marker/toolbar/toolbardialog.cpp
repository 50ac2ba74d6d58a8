#include "toolbar/toolbardialog.h"

#include "app/markerapp.h"
#include "res/toolbar/toolbar_ids.h"

namespace {
struct ToolButton {
    ToolKind tool;
    int id;
    const char* label;
};

const ToolButton kToolButtons[] = {
    {ToolRelease, IDC_RELEASE, "Off"},        {ToolHighlighter, IDC_HIGHLIGHTER, "Pen"},
    {ToolLine, IDC_LINE, "Line"},             {ToolFilledRectangle, IDC_FILLED_RECTANGLE, "FRc"},
    {ToolRectangle, IDC_RECTANGLE, "Rect"},   {ToolEllipse, IDC_ELLIPSE, "Ell"},
    {ToolFilledEllipse, IDC_FILLED_ELLIPSE, "FEl"}, {ToolEraser, IDC_ERASER, "Era"},
};
}  // namespace

BEGIN_MESSAGE_MAP(ToolbarDialog, CDialog)
    ON_BN_CLICKED(IDC_RELEASE, OnRelease)
    ON_BN_CLICKED(IDC_HIGHLIGHTER, OnHighlighter)
    ON_BN_CLICKED(IDC_ERASER, OnEraser)
    ON_BN_CLICKED(IDC_LINE, OnLine)
    ON_BN_CLICKED(IDC_RECTANGLE, OnRectangle)
    ON_BN_CLICKED(IDC_FILLED_RECTANGLE, OnFilledRectangle)
    ON_BN_CLICKED(IDC_ELLIPSE, OnEllipse)
    ON_BN_CLICKED(IDC_FILLED_ELLIPSE, OnFilledEllipse)
    ON_BN_CLICKED(IDC_CLEAR, OnClear)
END_MESSAGE_MAP()

ToolbarDialog::ToolbarDialog(CWnd* parent) : CDialog(IDD_TOOLBAR, parent) {}

BOOL ToolbarDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const ToolButton& button : kToolButtons)
        ::SetDlgItemTextA(m_hWnd, button.id, button.label);
    ::SetDlgItemTextA(m_hWnd, IDC_CLEAR, "Clear");
    CheckDlgButton(IDC_RELEASE, BST_CHECKED);
    return TRUE;
}

void ToolbarDialog::PickTool(ToolKind tool)
{
    for (const ToolButton& button : kToolButtons)
        CheckDlgButton(button.id, button.tool == tool ? BST_CHECKED : BST_UNCHECKED);
    GetMarkerApp().m_dlgCanvas.SelectTool(tool);
}

void ToolbarDialog::OnRelease() { PickTool(ToolRelease); }
void ToolbarDialog::OnHighlighter() { PickTool(ToolHighlighter); }
void ToolbarDialog::OnEraser() { PickTool(ToolEraser); }
void ToolbarDialog::OnLine() { PickTool(ToolLine); }
void ToolbarDialog::OnRectangle() { PickTool(ToolRectangle); }
void ToolbarDialog::OnFilledRectangle() { PickTool(ToolFilledRectangle); }
void ToolbarDialog::OnEllipse() { PickTool(ToolEllipse); }
void ToolbarDialog::OnFilledEllipse() { PickTool(ToolFilledEllipse); }

void ToolbarDialog::OnClear() { GetMarkerApp().m_dlgCanvas.ClearAll(); }
