/*
 * Turns screen positions into injected mouse events. Presses and releases first move the pointer
 * to their place, and clicks and drags are built from these, so a button event follows a move to
 * the same point. Every injected event goes through one sender, which converts pixels to absolute
 * coordinates and then pauses.
 */
#include "tests/mouseinput.h"

namespace mouseinput {
namespace {

void Send(DWORD flags, POINT pt)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 over the primary screen, or
    // over the virtual screen (spanning every monitor) when there are several.
    const bool severalMonitors = ::GetSystemMetrics(SM_CMONITORS) > 1;
    const int left = severalMonitors ? ::GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
    const int top = severalMonitors ? ::GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
    const int width = ::GetSystemMetrics(severalMonitors ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
    const int height = ::GetSystemMetrics(severalMonitors ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
    // Rounded up, so that scaling back and cutting off gives the same pixel: at width 1920, x =
    // 100 becomes 3414, which maps to 100; rounding down gives 3413 and pixel 99.
    input.mi.dx = static_cast<LONG>(((pt.x - left) * 65536LL + width - 1) / width);
    input.mi.dy = static_cast<LONG>(((pt.y - top) * 65536LL + height - 1) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | (severalMonitors ? MOUSEEVENTF_VIRTUALDESK : 0);
    ::SendInput(1, &input, sizeof(input));
    ::Sleep(10);  // let the hook's thread take the event before the next
}

}  // namespace

void MoveTo(POINT pt)
{
    ::SetCursorPos(pt.x, pt.y);
    Send(MOUSEEVENTF_MOVE, pt);
    Send(MOUSEEVENTF_MOVE, pt);
}

void LeftDown(POINT pt)
{
    MoveTo(pt);
    Send(MOUSEEVENTF_LEFTDOWN, pt);
}

void LeftUp(POINT pt)
{
    MoveTo(pt);
    Send(MOUSEEVENTF_LEFTUP, pt);
}

void RightDown(POINT pt)
{
    MoveTo(pt);
    Send(MOUSEEVENTF_RIGHTDOWN, pt);
}

void RightUp(POINT pt)
{
    MoveTo(pt);
    Send(MOUSEEVENTF_RIGHTUP, pt);
}

void LeftClick(POINT pt)
{
    LeftDown(pt);
    LeftUp(pt);
}

void RightClick(POINT pt)
{
    RightDown(pt);
    RightUp(pt);
}

void LeftDrag(POINT from, POINT to, int steps)
{
    LeftDown(from);
    // The last step is exactly `to`; with 0 steps only LeftUp's own move goes there.
    for (int i = 1; i <= steps; ++i)
        MoveTo(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    LeftUp(to);
}

}  // namespace mouseinput
