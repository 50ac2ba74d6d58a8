/*
 * Attaches dialog controls to member objects, skipping those already attached so that UpdateData
 * can run more than once.
 */
#include "framework/dataexchange.h"

#include "framework/wnd.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.GetSafeHwnd())
        return;
    if (HWND item = dx->m_pDlgWnd->GetDlgItem(id))
        control.SubclassWindow(item);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}
