// The marker's keyboard control. Global hotkeys work whatever window has
// the focus; while a drawing tool is active a low-level keyboard hook also
// takes Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and Escape, and no other key. Both
// end up as commands delivered on the program's thread through a hidden
// message window, so the hook only records the key and returns.
#pragma once

#include "framework/messagewindow.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

enum class KeyCommand {
    ToggleDrawing,    // Ctrl+Alt+D
    Clear,            // Ctrl+Alt+C
    Undo,             // Ctrl+Alt+Z, and Ctrl+Z while drawing
    Redo,             // Ctrl+Alt+Y, and Ctrl+Y / Ctrl+Shift+Z while drawing
    Snapshot,         // Ctrl+Alt+S
    Release,          // Escape while drawing
    ToggleSmoothInk,  // Ctrl+Alt+I
    Whiteboard,       // Ctrl+Alt+W
    Blackboard,       // Ctrl+Alt+K
    Zoom,             // Ctrl+Alt+M
    Spotlight,        // Ctrl+Alt+L
};

// What receives the commands.
class KeyCommandTarget {
public:
    virtual void OnKeyCommand(KeyCommand command) = 0;

protected:
    ~KeyCommandTarget() = default;
};

// The modifier keys held when a key went down.
struct HeldModifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool win = false;
};

// The drawing-mode command of a key press, or none: the key is not ours and
// goes on to the other programs untouched.
std::optional<KeyCommand> DrawingModeCommand(UINT virtualKey, const HeldModifiers& held);

class KeyboardCommands {
public:
    // Nothing happens before Start.
    explicit KeyboardCommands(KeyCommandTarget& target);
    ~KeyboardCommands();
    KeyboardCommands(const KeyboardCommands&) = delete;
    KeyboardCommands& operator=(const KeyboardCommands&) = delete;

    // Makes the message window and registers the global hotkeys; returns
    // the names ("Ctrl+Alt+C") of those that another program already
    // holds. The others work.
    std::vector<std::wstring> Start();
    // Installs the keyboard hook while drawing, removes it otherwise.
    void SetDrawing(bool drawing);
    bool IsHookInstalled() const { return m_hHook != nullptr; }
    // Whether the hook saw `modifier` (VK_CONTROL, VK_SHIFT, VK_MENU) go
    // down and not yet up; false while there is no hook.
    bool IsModifierHeld(DWORD modifier) const;

private:
    bool OnMessage(UINT message, WPARAM wParam);
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
    // True when the hook takes the event away from the other programs.
    bool TakeKey(WPARAM message, const KBDLLHOOKSTRUCT& key);

    KeyCommandTarget& m_target;
    std::optional<MessageWindow> m_window;
    HHOOK m_hHook = nullptr;
    std::vector<int> m_registeredIds;
    // Keys whose press the hook took: their release is taken as well.
    std::vector<DWORD> m_takenKeys;
    // Modifier keys seen going down and not yet up since the hook was
    // installed (the system's key state may lag behind the hook).
    std::vector<DWORD> m_heldModifiers;
};
