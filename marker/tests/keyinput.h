// Real keyboard input for end-to-end tests, through SendInput: it reaches
// low-level keyboard hooks and global hotkeys like a physical keyboard.
#pragma once

#include <windows.h>

#include <vector>

namespace keyinput {

// Presses the keys in order and releases them in reverse: {VK_CONTROL,
// VK_MENU, 'D'} is Ctrl+Alt+D.
void Chord(const std::vector<WORD>& keys);

}  // namespace keyinput
