// The toolbar: the program's main window and its only message loop. This
// first version offers the tool buttons (with text labels), Clear, Release
// and close; the pickers and button faces come with the full toolbar.
#pragma once

#include "framework/afxwin.h"
#include "shapes/toolkind.h"

class ToolbarDialog : public CDialog {
public:
    explicit ToolbarDialog(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Switches drawing off: checks the Release button, selects ToolRelease.
    void OnRelease();

protected:
    void OnHighlighter();
    void OnEraser();
    void OnLine();
    void OnRectangle();
    void OnFilledRectangle();
    void OnEllipse();
    void OnFilledEllipse();
    void OnClear();
    DECLARE_MESSAGE_MAP()

private:
    // Checks the tool's button alone and selects the tool on the canvas.
    void PickTool(ToolKind tool);
};
