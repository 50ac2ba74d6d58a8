#include "toolbar/toolbarkeys.h"

bool ToolbarDropsKey(const MSG& msg, bool onCommandButton)
{
    // The key going down is what presses (the dialog manager's Enter, a
    // button's Space), and its release goes with it. A dropped key makes no
    // character either.
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
        return false;
    return msg.wParam == VK_RETURN || (msg.wParam == VK_SPACE && onCommandButton);
}
