// Real keyboard input for end-to-end tests, through SendInput: it reaches
// low-level keyboard hooks and global hotkeys like a physical keyboard.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace keyinput {

// Presses the keys in order and releases them in reverse: {VK_CONTROL,
// VK_MENU, 'D'} is Ctrl+Alt+D.
void Chord(const std::vector<WORD>& keys);

// Holds a key down for as long as it lives. `settled(down)` waits until the
// receiver has seen the key go down or up; by default a short sleep, for a
// receiver in another process.
class HeldKey {
public:
    using Settled = std::function<void(bool down)>;
    explicit HeldKey(
        WORD key, Settled settled = [](bool) { ::Sleep(30); });
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    void Send(bool down);

    WORD m_key;
    Settled m_settled;
};

}  // namespace keyinput
