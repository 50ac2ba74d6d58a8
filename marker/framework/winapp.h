// CWinApp: the one application object. Constructing it makes it the
// program's application (AfxGetApp); the entry point runs InitInstance, the
// message loop if InitInstance returned TRUE, and ExitInstance.
#pragma once

#include <windows.h>

class CWnd;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // Returns the process exit code: the WM_QUIT code, 0 without one.
    virtual int ExitInstance();
    // The message loop, until WM_QUIT; then ExitInstance.
    virtual int Run();

    const char* m_pszAppName;
    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance;

protected:
    int m_nExitCode = 0;
};

CWinApp* AfxGetApp();

// A message box captioned with the application's name, owned by its main
// window when that exists.
int AfxMessageBox(const char* text, UINT type = MB_OK);

// The body of the entry point.
int AfxWinMain(HINSTANCE instance);
