/*
 * Turns key presses into KeyCommands for one target over two routes. Start registers the hotkeys,
 * which arrive as WM_HOTKEY at the message window. While SetDrawing has the hook installed,
 * TakeKey follows the modifiers, asks DrawingModeCommand about other keys and posts a match to the
 * same window. OnMessage hands both kinds to the target. Start has to come first: without the
 * window, SetDrawing installs nothing.
 */
#include "app/keyboardcommands.h"

#include <algorithm>

namespace {

constexpr UINT kCommandMessage = WM_APP + 1;  // wParam: the KeyCommand

struct Hotkey {
    int id;
    UINT key;
    KeyCommand command;
    const wchar_t* name;
};
constexpr Hotkey kHotkeys[] = {
    {1, 'D', KeyCommand::ToggleDrawing, L"Ctrl+Alt+D"}, {2, 'C', KeyCommand::Clear, L"Ctrl+Alt+C"},
    {3, 'Z', KeyCommand::Undo, L"Ctrl+Alt+Z"},          {4, 'Y', KeyCommand::Redo, L"Ctrl+Alt+Y"},
    {5, 'S', KeyCommand::Snapshot, L"Ctrl+Alt+S"},      {6, 'I', KeyCommand::ToggleSmoothInk, L"Ctrl+Alt+I"},
    {7, 'W', KeyCommand::Whiteboard, L"Ctrl+Alt+W"},    {8, 'K', KeyCommand::Blackboard, L"Ctrl+Alt+K"},
    {9, 'M', KeyCommand::Zoom, L"Ctrl+Alt+M"},          {10, 'L', KeyCommand::Spotlight, L"Ctrl+Alt+L"},
};

// The one instance whose hook is installed: a low-level hook has no
// context of its own.
KeyboardCommands* g_pHooked = nullptr;

bool IsDown(int virtualKey) { return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// The generic modifier a key is, or 0.
DWORD ModifierOf(DWORD virtualKey)
{
    switch (virtualKey) {
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    case VK_LWIN:
    case VK_RWIN: return VK_LWIN;
    default: return 0;
    }
}

}  // namespace

// Alt or Win held rules out a match, so Ctrl+Alt+Z is left to the global hotkey. Ctrl+Shift+Z
// gives Redo, Ctrl+Shift+Y nothing, and Escape matches with or without Shift but not with Ctrl.
std::optional<KeyCommand> DrawingModeCommand(UINT virtualKey, const HeldModifiers& held)
{
    if (held.alt || held.win)
        return std::nullopt;
    if (virtualKey == VK_ESCAPE && !held.ctrl)
        return KeyCommand::Release;
    if (!held.ctrl)
        return std::nullopt;
    if (virtualKey == 'Z')
        return held.shift ? KeyCommand::Redo : KeyCommand::Undo;
    if (virtualKey == 'Y' && !held.shift)
        return KeyCommand::Redo;
    return std::nullopt;
}

KeyboardCommands::KeyboardCommands(KeyCommandTarget& target) : m_target(target) {}

KeyboardCommands::~KeyboardCommands()
{
    // The hook goes first, since it posts to the window that the hotkeys belong to.
    SetDrawing(false);
    for (int id : m_registeredIds)
        ::UnregisterHotKey(m_window->GetSafeHwnd(), id);
}

std::vector<std::wstring> KeyboardCommands::Start()
{
    m_window.emplace([this](UINT message, WPARAM wParam, LPARAM) { return OnMessage(message, wParam); });

    std::vector<std::wstring> taken;
    for (const Hotkey& hotkey : kHotkeys) {
        // MOD_NOREPEAT makes a held combination fire once; a toggle would otherwise flip back and
        // forth.
        if (::RegisterHotKey(m_window->GetSafeHwnd(), hotkey.id, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT,
                             hotkey.key))
            m_registeredIds.push_back(hotkey.id);
        else
            taken.push_back(hotkey.name);
    }
    return taken;
}

void KeyboardCommands::SetDrawing(bool drawing)
{
    if (drawing && !m_hHook && m_window) {
        // Thread 0 makes the hook cover the whole desktop; the system calls it on this thread,
        // through its message loop.
        m_hHook = ::SetWindowsHookExA(WH_KEYBOARD_LL, &KeyboardCommands::KeyboardProc,
                                      ::GetModuleHandleA(nullptr), 0);
        if (m_hHook)
            g_pHooked = this;
    } else if (!drawing && m_hHook) {
        ::UnhookWindowsHookEx(m_hHook);
        m_hHook = nullptr;
        // The next hook starts with no memory: a key released in between would otherwise still
        // count as held.
        m_takenKeys.clear();
        m_heldModifiers.clear();
        g_pHooked = nullptr;
    }
}

bool KeyboardCommands::IsModifierHeld(DWORD modifier) const
{
    return std::find(m_heldModifiers.begin(), m_heldModifiers.end(), modifier) != m_heldModifiers.end();
}

bool KeyboardCommands::OnMessage(UINT message, WPARAM wParam)
{
    if (message == WM_HOTKEY) {
        for (const Hotkey& hotkey : kHotkeys) {
            if (hotkey.id == static_cast<int>(wParam))
                m_target.OnKeyCommand(hotkey.command);
        }
        return true;
    }
    if (message == kCommandMessage) {
        m_target.OnKeyCommand(static_cast<KeyCommand>(wParam));
        return true;
    }
    return false;
}

LRESULT CALLBACK KeyboardCommands::KeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    // A nonzero result swallows the key; other events go on down the hook chain.
    if (code == HC_ACTION && g_pHooked && g_pHooked->TakeKey(wParam, *key))
        return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

bool KeyboardCommands::TakeKey(WPARAM message, const KBDLLHOOKSTRUCT& key)
{
    const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // Modifiers are recorded but passed on, left and right as one key; a repeated press adds no
    // second entry.
    if (const DWORD modifier = ModifierOf(key.vkCode)) {
        auto held = std::find(m_heldModifiers.begin(), m_heldModifiers.end(), modifier);
        if (press && held == m_heldModifiers.end())
            m_heldModifiers.push_back(modifier);
        else if (!press && held != m_heldModifiers.end())
            m_heldModifiers.erase(held);
        return false;
    }
    auto taken = std::find(m_takenKeys.begin(), m_takenKeys.end(), key.vkCode);
    // A release shares the fate of its press: if Ctrl is let go before Z, the release of Z is
    // still taken, so no program sees it without its press.
    if (!press) {
        if (taken == m_takenKeys.end())
            return false;
        m_takenKeys.erase(taken);
        return true;
    }
    auto isHeld = [&](DWORD modifier) {
        return std::find(m_heldModifiers.begin(), m_heldModifiers.end(), modifier) != m_heldModifiers.end();
    };
    // The system's state fills in modifiers that were already down when the hook was installed.
    // Win has no generic code, so both its keys are asked about.
    const HeldModifiers held{isHeld(VK_CONTROL) || IsDown(VK_CONTROL), isHeld(VK_SHIFT) || IsDown(VK_SHIFT),
                             isHeld(VK_MENU) || IsDown(VK_MENU),
                             isHeld(VK_LWIN) || IsDown(VK_LWIN) || IsDown(VK_RWIN)};
    const std::optional<KeyCommand> command = DrawingModeCommand(key.vkCode, held);
    if (!command)
        return false;
    // Auto-repeat sends more presses before the release: the key is stored once but its command is
    // posted each time, so holding Ctrl+Z keeps undoing.
    if (taken == m_takenKeys.end())
        m_takenKeys.push_back(key.vkCode);
    // Acted on after the hook has returned.
    ::PostMessageA(m_window->GetSafeHwnd(), kCommandMessage, static_cast<WPARAM>(*command), 0);
    return true;
}
