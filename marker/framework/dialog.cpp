#include "framework/dialog.h"

#include "framework/controlmessages.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    HWND created = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId),
                                        parent ? parent->GetSafeHwnd() : nullptr, &CDialog::DialogProc,
                                        reinterpret_cast<LPARAM>(this));
    return created != nullptr;
}

// The dialog manager's procedure: it attaches the object at WM_INITDIALOG;
// from then on the object's message map sees every message first and this
// procedure only asks for the dialog manager's default handling.
INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    dialog->SubclassWindow(hWnd);
    return dialog->OnInitDialog();
}

INT_PTR CDialog::DoModal()
{
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    // Running from before Create on, so that an EndDialog from OnInitDialog
    // ends the run before the loop starts.
    m_nModalResult = -1;
    m_bModalRunning = true;
    if (!Create(m_nIDTemplate, m_pParentWnd)) {
        m_bModalRunning = false;
        return -1;
    }
    if (owner)
        ::EnableWindow(owner, FALSE);
    if (m_bModalRunning)
        ShowWindow(SW_SHOW);

    MSG msg;
    while (m_bModalRunning) {
        // Unicode, so that characters of any language reach a Unicode
        // window (an edit control) whole; the system converts for the others.
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
            break;
        }
        if (got == -1)
            break;
        RouteMessage(&msg);
    }

    m_bModalRunning = false;
    if (owner)
        ::EnableWindow(owner, TRUE);
    DestroyWindow();
    return m_nModalResult;
}

void CDialog::RouteMessage(MSG* msg)
{
    if (!WalkPreTranslateTree(m_hWnd, msg) && !::IsDialogMessageW(m_hWnd, msg)) {
        ::TranslateMessage(msg);
        ::DispatchMessageW(msg);
    }
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (m_bModalRunning) {
        m_bModalRunning = false;
        // EndDialog may run inside a hook call while the loop waits: wake it.
        PostMessage(WM_NULL);
    } else {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnSysColorChange()
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
    Default();
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
