// CDialog: a window built from a dialog template of the program's resources,
// modeless (Create) or modal (DoModal, with a message loop of its own that
// offers every message to PreTranslateMessage first).
#pragma once

#include "framework/wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Creates the dialog modeless; OnInitDialog runs before it returns.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Creates the dialog, disables its owner, runs the loop until
    // EndDialog, destroys the window and returns EndDialog's result
    // (-1 if the dialog could not be created).
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    // Handles one message (as GetMessageW gives it) as the modal loop does: PreTranslateMessage of the
    // windows from its target up to this dialog, the dialog manager's
    // keyboard handling, then dispatch.
    void RouteMessage(MSG* msg);

    virtual BOOL OnInitDialog();

protected:
    virtual void OnOK();
    virtual void OnCancel();
    // Passes new system colours on to the controls, which hear of them
    // only from their dialog.
    void OnSysColorChange();

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bModalRunning = false;
    int m_nModalResult = -1;
};
