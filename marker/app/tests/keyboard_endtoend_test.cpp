// The marker's keyboard control: which keys drawing mode takes, then the
// real lumbra.exe with keys sent through SendInput: the global hotkeys, the
// keys taken only while drawing, and every key left to the other programs
// in release mode; and the toolbar's menu, which switches smooth ink as
// its hotkey does.
#include "app/keyboardcommands.h"
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(DrawingModeKeys, AreUndoRedoAndEscapeAndNothingElse)
{
    struct Case {
        const char* keys;
        UINT key;
        HeldModifiers held;
        std::optional<KeyCommand> command;
    };
    // The flags are given by position: Ctrl, Shift, Alt, Win. Flags left out stay false, so
    // ctrlAlt needs an explicit false for Shift in the middle.
    const HeldModifiers none, ctrl{true}, ctrlShift{true, true}, ctrlAlt{true, false, true},
        shift{false, true}, win{false, false, false, true};
    // Modifiers have to match as a set: one extra modifier turns a taken key into one that is left
    // alone, as Ctrl+Shift+Y shows beside Ctrl+Y. Shift with Escape is the exception and still
    // releases.
    const Case cases[] = {
        {"Ctrl+Z", 'Z', ctrl, KeyCommand::Undo},
        {"Ctrl+Y", 'Y', ctrl, KeyCommand::Redo},
        {"Ctrl+Shift+Z", 'Z', ctrlShift, KeyCommand::Redo},
        {"Escape", VK_ESCAPE, none, KeyCommand::Release},
        {"Shift+Escape", VK_ESCAPE, shift, KeyCommand::Release},
        {"Z", 'Z', none, std::nullopt},
        {"Ctrl+Shift+Y", 'Y', ctrlShift, std::nullopt},
        {"Ctrl+Alt+Z (the hotkey's)", 'Z', ctrlAlt, std::nullopt},
        {"Ctrl+Escape", VK_ESCAPE, ctrl, std::nullopt},
        {"Win+Escape", VK_ESCAPE, win, std::nullopt},
        {"Ctrl+A", 'A', ctrl, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.command, DrawingModeCommand(c.key, c.held)) << c.keys;
}

// A COLORREF holds blue in its third byte and red in its lowest, so this is pure blue.
constexpr COLORREF kBlue = 0x00FF0000;
// The pointer waits here while pixels are read, well below the stroke drawn at y = 300.
constexpr POINT kRestingPoint{640, 760};

// A window of another program, as far as the marker is concerned: it has
// the keyboard focus and records the keys that reach it, and the hotkeys
// it holds.
class KeyTarget {
public:
    KeyTarget()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &KeyTarget::Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "LumbraKeyTarget";
        ::RegisterClassA(&wc);
        m_hWnd = ::CreateWindowExA(0, wc.lpszClassName, "Key target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60,
                                   460, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        // The records are static because the window procedure has no object to work on. They
        // outlive each window, so a new target starts them again from nothing.
        s_keys.clear();
        s_hotkeys = 0;
    }
    ~KeyTarget() { ::DestroyWindow(m_hWnd); }
    KeyTarget(const KeyTarget&) = delete;
    KeyTarget& operator=(const KeyTarget&) = delete;

    HWND Handle() const { return m_hWnd; }
    void Focus() const
    {
        ::SetForegroundWindow(m_hWnd);
        ::SetFocus(m_hWnd);
        // Handles the activation and focus messages now, before a test sends its first key.
        PumpMessages();
    }
    // The keys pressed into this window since the last call.
    static std::vector<WPARAM> TakeKeys()
    {
        // Keys sent to the window wait in this thread's queue until it is pumped. Without this the
        // list would lack the latest ones.
        PumpMessages();
        std::vector<WPARAM> keys;
        // Swapping with an empty list both returns the keys and clears the record, so each call
        // sees only what came after the one before.
        keys.swap(s_keys);
        return keys;
    }
    static int s_hotkeys;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // A key pressed while Alt is down arrives as WM_SYSKEYDOWN, so both messages are needed.
        // Releases are not recorded: a chord leaves one entry for each key pressed.
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
            s_keys.push_back(wParam);
        // Windows posts this to the window that registered the hotkey, so the count rises only for
        // hotkeys the target holds itself.
        if (message == WM_HOTKEY)
            ++s_hotkeys;
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    static std::vector<WPARAM> s_keys;
    HWND m_hWnd;
};
std::vector<WPARAM> KeyTarget::s_keys;
int KeyTarget::s_hotkeys = 0;

using Keys = std::vector<WPARAM>;

class KeyboardEndToEnd : public testing::Test {
protected:
    void StartMarker()
    {
        // This helper returns nothing because the ASSERT macros leave a function with a plain
        // return.
        m_marker = std::make_unique<MarkerProcess>();
        ASSERT_TRUE(m_marker->Started());
        m_hToolbar = m_marker->WaitForToolbar();
        ASSERT_NE(nullptr, m_hToolbar);
        SettleMarker(m_hToolbar);
    }
    // Settling after the keys lets the marker act on them before a test looks at the screen or at
    // the recorded keys.
    void Chord(const std::vector<WORD>& keys)
    {
        keyinput::Chord(keys);
        SettleMarker(m_hToolbar);
    }
    bool WaitForTool(int id) const
    {
        // The tool is switched in another process, so the button is polled instead of being read
        // once.
        return WaitUntil([&] { return IsToolChecked(m_hToolbar, id); });
    }

    std::unique_ptr<MarkerProcess> m_marker;
    HWND m_hToolbar = nullptr;
};

TEST_F(KeyboardEndToEnd, HotkeysSwitchDrawingOnAndOffAndClear)
{
    mouseinput::MoveTo(kRestingPoint);
    // Taken before the marker runs, as the reference for a cleared screen. The pointer is moved
    // first, so that it rests at the same place in the later captures too.
    const ScreenCapture desktop;
    StartMarker();

    Chord({VK_CONTROL, VK_MENU, 'D'});
    ASSERT_TRUE(WaitForTool(IDC_HIGHLIGHTER)) << "Ctrl+Alt+D draws with the highlighter at first";
    mouseinput::LeftDrag({200, 300}, {500, 300}, 6);
    mouseinput::MoveTo(kRestingPoint);
    SettleMarker(m_hToolbar);
    // The stroke runs from x = 200 to 500 at y = 300, so x = 350 is its middle.
    EXPECT_EQ(kBlue, ScreenCapture().Pixel(350, 300));

    Chord({VK_CONTROL, VK_MENU, 'C'});
    // Compared with the earlier capture and not with a fixed colour, because whatever the desktop
    // shows there has to come back.
    EXPECT_EQ(desktop.Pixel(350, 300), ScreenCapture().Pixel(350, 300)) << "Ctrl+Alt+C clears";
    EXPECT_TRUE(IsToolChecked(m_hToolbar, IDC_HIGHLIGHTER)) << "clearing keeps the tool";

    Chord({VK_CONTROL, VK_MENU, 'D'});
    EXPECT_TRUE(WaitForTool(IDC_RELEASE)) << "Ctrl+Alt+D again releases";
    EXPECT_FALSE(m_marker->Ended());
}

TEST_F(KeyboardEndToEnd, DrawingTakesOnlyItsKeysAndReleaseModeNone)
{
    KeyTarget target;
    StartMarker();
    // The focus is given after start-up, so that the target has it whatever the marker's windows
    // did while they appeared.
    target.Focus();
    // Drops what was recorded before the part under test.
    KeyTarget::TakeKeys();

    // Release mode: undo and Escape belong to the program with the focus.
    Chord({VK_CONTROL, 'Z'});
    Chord({VK_ESCAPE});
    EXPECT_EQ((Keys{VK_CONTROL, 'Z', VK_ESCAPE}), KeyTarget::TakeKeys());
    EXPECT_FALSE(m_marker->Ended()) << "Escape elsewhere does not end the marker";

    Chord({VK_CONTROL, VK_MENU, 'D'});
    ASSERT_TRUE(WaitForTool(IDC_HIGHLIGHTER));
    EXPECT_EQ(target.Handle(), ::GetForegroundWindow()) << "the hotkey leaves the focus where it was";
    // Throws away the keys of the hotkey chord itself, so that the next list holds only what is
    // pressed while drawing.
    KeyTarget::TakeKeys();
    Chord({VK_CONTROL, 'Z'});
    Chord({VK_CONTROL, 'Y'});
    Chord({VK_CONTROL, VK_SHIFT, 'Z'});
    Chord({VK_CONTROL, 'A'});
    Chord({'Q'});
    // Modifiers still reach the program; only the final key of a command is held back. The first
    // two chords leave one Ctrl each, the third leaves Ctrl and Shift, then Ctrl+A and Q arrive
    // whole: seven entries in all.
    EXPECT_EQ((Keys{VK_CONTROL, VK_CONTROL, VK_CONTROL, VK_SHIFT, VK_CONTROL, 'A', 'Q'}),
              KeyTarget::TakeKeys())
        << "drawing takes Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, nothing else";

    Chord({VK_ESCAPE});
    EXPECT_TRUE(WaitForTool(IDC_RELEASE)) << "Escape while drawing releases";
    EXPECT_EQ(Keys{}, KeyTarget::TakeKeys());
    EXPECT_FALSE(m_marker->Ended());

    Chord({VK_CONTROL, 'Z'});
    EXPECT_EQ((Keys{VK_CONTROL, 'Z'}), KeyTarget::TakeKeys()) << "released: Ctrl+Z reaches the program again";
}

TEST_F(KeyboardEndToEnd, HotkeyHeldByAnotherProgramIsReportedAndTheOthersWork)
{
    KeyTarget holder;
    // Windows refuses a combination that is already registered, so this must come before the
    // marker starts for its own attempt at Ctrl+Alt+C to fail.
    ASSERT_TRUE(::RegisterHotKey(holder.Handle(), 1, MOD_CONTROL | MOD_ALT, 'C'));
    StartMarker();

    std::string balloon;
    // The text is assigned inside the condition, so the one that ended the wait is kept for the
    // two checks below.
    EXPECT_TRUE(
        WaitUntil([&] { return !(balloon = ShownBalloonText(m_marker->Windows().processId)).empty(); }));
    EXPECT_NE(std::string::npos, balloon.find("Ctrl+Alt+C")) << balloon;
    EXPECT_EQ(std::string::npos, balloon.find("Ctrl+Alt+D")) << balloon;
    RECT around;
    ::GetWindowRect(m_hToolbar, &around);
    // Widens the toolbar's rectangle, mostly downwards and out to the screen's right edge, to take
    // in the balloon. No check reads this picture.
    around.top -= 20, around.left -= 200, around.bottom += 160, around.right = ScreenRect().right;
    ScreenCapture(around).Save("keyboard-hotkey-taken");

    Chord({VK_CONTROL, VK_MENU, 'D'});
    EXPECT_TRUE(WaitForTool(IDC_HIGHLIGHTER));
    Chord({VK_CONTROL, VK_MENU, 'C'});
    // The count was set to 0 when the holder was created, so 1 means that this one press went to
    // it.
    EXPECT_TRUE(WaitUntil([] { return KeyTarget::s_hotkeys == 1; })) << "the holder keeps its hotkey";
    ::UnregisterHotKey(holder.Handle(), 1);
}

TEST_F(KeyboardEndToEnd, SmoothInkIsSwitchedByItsHotkeyAndTheToolbarsMenu)
{
    StartMarker();
    // A missing value differs from a stored 0: here nothing has been written yet, while the menu
    // below has to leave a real 0.
    EXPECT_FALSE(StoredSmoothInk().has_value()) << "crisp ink unless chosen";
    Chord({VK_CONTROL, VK_MENU, 'I'});
    // An empty optional never equals a number, so the wait goes on until the value is really
    // stored.
    EXPECT_TRUE(WaitUntil([] { return StoredSmoothInk() == 1u; })) << "Ctrl+Alt+I";

    RECT toolbar;
    ::GetWindowRect(m_hToolbar, &toolbar);
    mouseinput::RightClick(POINT{toolbar.left + 8, toolbar.top + 8});
    HWND menu = nullptr;
    // Keeps the menu's window for the measurements below; null means that none is shown yet.
    ASSERT_TRUE(WaitUntil([&] { return (menu = ShownMenu(m_marker->Windows().processId)) != nullptr; }))
        << "a right click on the toolbar opens its menu";
    RECT shown;
    ::GetWindowRect(menu, &shown);
    ScreenCapture(RECT{shown.left - 10, shown.top - 10, shown.right + 10, shown.bottom + 10})
        .Save("toolbar-menu");
    // The first item, "Smooth ink", checked: choosing it switches smooth
    // ink off.
    mouseinput::LeftClick(POINT{shown.left + 30, shown.top + 10});
    EXPECT_TRUE(WaitUntil([] { return StoredSmoothInk() == 0u; })) << "chosen from the menu";
    EXPECT_TRUE(WaitUntil([&] { return ShownMenu(m_marker->Windows().processId) == nullptr; }));
    EXPECT_TRUE(IsToolChecked(m_hToolbar, IDC_RELEASE)) << "the menu leaves the tool alone";
}

}  // namespace
