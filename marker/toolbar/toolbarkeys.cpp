#include "toolbar/toolbarkeys.h"

bool ToolbarDropsKey(const MSG& msg, bool onCommandButton)
{
    // The key going down is what presses (the dialog manager's Enter, a
    // button's Space); its release is dropped with it, so that no button is
    // left half-pressed. No character comes of a dropped key.
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
        return false;
    return msg.wParam == VK_RETURN || (msg.wParam == VK_SPACE && onCommandButton);
}
