// Real mouse input for end-to-end tests, through SendInput: it reaches
// low-level hooks like a physical mouse. Under Wine an injected move is
// echoed from the previous position, so a move is preceded by SetCursorPos
// and sent twice; on Windows this costs nothing.
#pragma once

#include <windows.h>

namespace mouseinput {

void MoveTo(POINT pt);
void LeftDown(POINT pt);
void LeftUp(POINT pt);
void RightDown(POINT pt);
void RightUp(POINT pt);
void LeftClick(POINT pt);
void RightClick(POINT pt);
// Press at `from`, move in `steps` steps to `to`, release there.
void LeftDrag(POINT from, POINT to, int steps);

}  // namespace mouseinput
