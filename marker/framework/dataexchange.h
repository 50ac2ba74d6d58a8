// Dialog data exchange: DoDataExchange binds the dialog's controls to member
// objects with DDX_Control; CDialog::OnInitDialog runs it through
// UpdateData(FALSE).
#pragma once

#include <windows.h>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate)
    {
    }

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
};

// Attaches `control` to the dialog's control `id` (once), which subclasses
// it and runs the object's PreSubclassWindow. A missing control leaves the
// object unattached.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
