/*
 * Sends key events through SendInput, then waits so that the receiver can catch up. Chord sends a
 * whole combination in one call, which keeps other input from slipping in between; HeldKey pairs a
 * press with a release at the end of its scope.
 */
#include "tests/keyinput.h"

#include <utility>
#include <vector>

namespace keyinput {

void Chord(const std::vector<WORD>& keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    ::Sleep(20);
}

HeldKey::HeldKey(WORD key, Settled settled) : m_key(key), m_settled(std::move(settled)) { Send(true); }

HeldKey::~HeldKey() { Send(false); }

void HeldKey::Send(bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = m_key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof(input));
    // Runs in the constructor and the destructor alike, so both block until the callback returns.
    m_settled(down);
}

}  // namespace keyinput
