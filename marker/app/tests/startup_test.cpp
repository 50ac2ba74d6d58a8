// Start-up failures: the platform calls that decide them are replaced, the
// rest is real (the message box included, read back from the screen's
// windows and answered by a watcher thread).
#include "app/markerapp.h"
#include "app/mousehook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A message box of this program as it was shown.
struct SeenBox {
    std::string text;
    bool errorIcon = false;
};

// Watches for message boxes captioned with the program's name, records
// their text and icon and presses OK.
class MessageBoxWatcher {
public:
    MessageBoxWatcher() : m_thread([this] { Run(); }) {}
    ~MessageBoxWatcher()
    {
        // The flag ends both loops of Run, so the join returns even if a box stays open.
        m_bStop = true;
        m_thread.join();
    }
    // Meant to be called once InitInstance has returned: each box it waited for was recorded
    // before it was answered. The lock is needed because the watcher is still running.
    std::vector<SeenBox> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    void Run()
    {
        while (!m_bStop) {
            HWND box = ::FindWindowA("#32770", "Kelvo Screen marker");
            if (box && ::IsWindowVisible(box)) {
                // Recorded before OK is posted, because the text and the icon go with the box.
                Record(box);
                ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                // Waits until the box is gone; otherwise the next round would find it again and
                // count it twice.
                while (::IsWindow(box) && !m_bStop)
                    ::Sleep(10);
            }
            ::Sleep(10);
        }
    }
    void Record(HWND box)
    {
        SeenBox seen;
        // A message box keeps its text in the control with the id 0xFFFF. At most 511 characters
        // are read.
        char text[512] = {};
        ::GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
        seen.text = text;
        // The system's icons are shared: loading one again gives the same handle, so comparing
        // handles is enough.
        HICON error = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32513) /* IDI_HAND */);
        for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if ((::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                seen.errorIcon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0)) == error;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(seen);
    }

    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<SeenBox> m_seen;
    // Declared last: the thread starts in the constructor and uses the members above, which must
    // exist by then.
    std::thread m_thread;
};

// The replaced calls are plain function pointers and carry no state, so they report through these
// globals, which the test resets for each case.
UINT g_nExitCode;
bool g_bExitCalled;
bool g_bHookRequested;

BOOL WINAPI QueryFails(LPOSVERSIONINFOA) { return FALSE; }
// Has the same major version as NT4 below, so only the platform tells the two apart.
BOOL WINAPI Windows95(LPOSVERSIONINFOA info)
{
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    info->dwMajorVersion = 4;
    return TRUE;
}
BOOL WINAPI NT351(LPOSVERSIONINFOA info)
{
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 3;
    info->dwMinorVersion = 51;
    return TRUE;
}
BOOL WINAPI NT4(LPOSVERSIONINFOA info)
{
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 4;
    return TRUE;
}
HHOOK WINAPI HookFails(int, HOOKPROC, HINSTANCE, DWORD)
{
    g_bHookRequested = true;
    return nullptr;
}
// Returns, unlike a real exit, so InitInstance carries on after it and must still report failure.
void WINAPI RecordExit(UINT code)
{
    g_bExitCalled = true;
    g_nExitCode = code;
}

const char kOldWindows[] =
    "The Pentrel works on Windows NT 4.0 or newer.\n Your Windows is older and the application "
    "needs to close.";
const char kHookFailed[] = "Error while install the mouse hook...";

struct StartupCase {
    std::string name;
    BOOL(WINAPI* getVersionEx)(LPOSVERSIONINFOA);
    bool exitsWithOne;
    const char* message;  // nullptr: none
    bool createsWindows;
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class StartupFailure : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, EndsAsTheSituationRequires)
{
    const StartupCase& c = GetParam();
    g_bExitCalled = false;
    g_bHookRequested = false;
    g_nExitCode = 0;
    // Must be running before InitInstance, which waits in the message box until OK is pressed.
    MessageBoxWatcher watcher;
    MarkerApp app(StartupCalls{c.getVersionEx, &HookFails, &RecordExit});

    EXPECT_FALSE(app.InitInstance());

    EXPECT_EQ(c.exitsWithOne, g_bExitCalled);
    if (c.exitsWithOne) {
        EXPECT_EQ(1u, g_nExitCode);
    }
    std::vector<SeenBox> seen = watcher.Seen();
    if (c.message) {
        // Ends the test on a wrong count, since seen[0] is read next.
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(c.message, seen[0].text);
        EXPECT_TRUE(seen[0].errorIcon);
    } else {
        EXPECT_TRUE(seen.empty());
    }
    EXPECT_EQ(c.createsWindows, app.m_dlgCanvas.GetSafeHwnd() != nullptr);
    EXPECT_EQ(c.createsWindows, app.m_wndCursor.GetSafeHwnd() != nullptr);
    EXPECT_EQ(c.createsWindows, g_bHookRequested);
    EXPECT_EQ(nullptr, app.m_dlgToolbar.GetSafeHwnd()) << "the toolbar never runs";
    if (c.createsWindows) {
        RECT box;
        EXPECT_EQ(NULLREGION, app.m_dlgCanvas.CopyVisibleShape().GetRgnBox(&box))
            << "the canvas shows nothing";
    }
    EXPECT_EQ(nullptr, g_hMouseHook);
    EXPECT_EQ(0, app.ExitInstance());
}

// The first three cases end before any window or hook; the last two pass the version check, once
// with a made-up version and once with the machine's own, and fail at the hook.
INSTANTIATE_TEST_SUITE_P(
    Startup, StartupFailure,
    testing::Values(StartupCase{"VersionQueryFails", &QueryFails, true, nullptr, false},
                    StartupCase{"NotNtFamily", &Windows95, false, kOldWindows, false},
                    StartupCase{"NtOlderThanFour", &NT351, false, kOldWindows, false},
                    StartupCase{"HookCannotBeInstalledOnNt4", &NT4, false, kHookFailed, true},
                    StartupCase{"HookCannotBeInstalledHere", &::GetVersionExA, false, kHookFailed, true}),
    [](const testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

TEST(Startup, ApplicationNameIsTheMessageCaption)
{
    MarkerApp app;
    // The watcher finds boxes by this very caption; under another one a box would go unanswered
    // and InitInstance would not return.
    EXPECT_STREQ("Kelvo Screen marker", app.m_pszAppName);
    EXPECT_EQ(&app, AfxGetApp());
}

}  // namespace
