// lumbra.exe as a separate process for end-to-end tests: started from the
// folder of the test program (from its default settings unless told to
// keep those of the last run), its windows found by process, ended
// politely (close request) or, failing that, terminated.
#pragma once

#include "res/toolbar/toolbar_ids.h"

#include <windows.h>

#include <functional>
#include <string>

// Handles every pending message of this test program.
inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
}

// Polls `done`, handling this program's messages meanwhile, for at most
// 20 seconds.
inline bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000; ++i) {
        PumpMessages();
        if (done())
            return true;
        ::Sleep(20);
    }
    return false;
}

inline std::string ProgramNextToThisOne(const char* name)
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

struct FoundWindows {
    DWORD processId;
    HWND toolbar = nullptr;       // visible, with the tool buttons
    HWND cursorWindow = nullptr;  // 3 x 3 pixels
};

// The marker's remembered settings, removed so that a test starts from the
// defaults and depends on no other test's choices.
inline void ForgetMarkerSettings() { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kelvo\\Screen marker"); }

class MarkerProcess {
public:
    enum class Settings { Defaults, KeptFromLastRun };

    explicit MarkerProcess(Settings settings = Settings::Defaults)
    {
        if (settings == Settings::Defaults)
            ForgetMarkerSettings();
        std::string command = "\"" + ProgramNextToThisOne("lumbra.exe") + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        m_bStarted = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      &startup, &m_process);
    }
    ~MarkerProcess()
    {
        if (!m_bStarted)
            return;
        if (!Ended()) {
            if (HWND toolbar = Windows().toolbar)
                ::PostMessageA(toolbar, WM_CLOSE, 0, 0);
            if (!WaitForExit())
                ::TerminateProcess(m_process.hProcess, 99);
        }
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_process.hProcess);
    }
    MarkerProcess(const MarkerProcess&) = delete;
    MarkerProcess& operator=(const MarkerProcess&) = delete;

    bool Started() const { return m_bStarted; }
    FoundWindows Windows() const
    {
        FoundWindows found{m_process.dwProcessId};
        ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    // The toolbar once it is shown (waiting for it), or nullptr.
    HWND WaitForToolbar() const
    {
        HWND toolbar = nullptr;
        WaitUntil([&] { return (toolbar = Windows().toolbar) != nullptr; });
        return toolbar;
    }
    bool Ended() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    // Waits up to ten seconds for the process to end.
    bool WaitForExit() const { return ::WaitForSingleObject(m_process.hProcess, 10000) == WAIT_OBJECT_0; }
    DWORD ExitCode() const
    {
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

private:
    static BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
    {
        auto* found = reinterpret_cast<FoundWindows*>(lParam);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hWnd, &owner);
        if (owner != found->processId)
            return TRUE;
        RECT r;
        ::GetWindowRect(hWnd, &r);
        if (::GetDlgItem(hWnd, IDC_RELEASE) && ::IsWindowVisible(hWnd))
            found->toolbar = hWnd;
        else if (r.right - r.left == 3 && r.bottom - r.top == 3)
            found->cursorWindow = hWnd;
        return TRUE;
    }

    PROCESS_INFORMATION m_process{};
    bool m_bStarted = false;
};
