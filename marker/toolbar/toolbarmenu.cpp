/*
 * Builds a popup menu from a table of options, waits for a choice and switches the chosen option
 * to its opposite. ShowToolbarMenu reads each option's state through the table's member pointers,
 * so the check marks are fresh at every opening.
 */
#include "toolbar/toolbarmenu.h"

#include <iterator>
#include <memory>
#include <type_traits>

namespace {

struct MenuOption {
    const wchar_t* text;
    bool (ToolbarCommands::*isOn)() const;
    void (ToolbarCommands::*set)(bool on);
};

// Row order sets the item ids. The text after \t is only shown in the shortcut column; it
// registers no key.
constexpr MenuOption kOptions[] = {
    {L"Smooth ink\tCtrl+Alt+I", &ToolbarCommands::IsSmoothInk, &ToolbarCommands::SetSmoothInk},
    {L"Whiteboard\tCtrl+Alt+W", &ToolbarCommands::IsWhiteboardShown, &ToolbarCommands::ShowWhiteboard},
    {L"Blackboard\tCtrl+Alt+K", &ToolbarCommands::IsBlackboardShown, &ToolbarCommands::ShowBlackboard},
    {L"Zoom\tCtrl+Alt+M", &ToolbarCommands::IsZoomed, &ToolbarCommands::ShowZoom},
    {L"Spotlight\tCtrl+Alt+L", &ToolbarCommands::IsSpotlightShown, &ToolbarCommands::ShowSpotlight},
    {L"Show clicks", &ToolbarCommands::AreClicksShown, &ToolbarCommands::ShowClicks},
};

struct MenuDestroyer {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

}  // namespace

void ShowToolbarMenu(HWND owner, ToolbarCommands& commands, POINT at)
{
    const OwnedMenu menu(::CreatePopupMenu());
    if (!menu)
        return;
    // Item ids count from 1: 0 is "nothing chosen".
    for (UINT i = 0; i < std::size(kOptions); ++i) {
        const MenuOption& option = kOptions[i];
        ::AppendMenuW(menu.get(), MF_STRING | ((commands.*option.isOn)() ? MF_CHECKED : MF_UNCHECKED), i + 1,
                      option.text);
    }
    // TrackPopupMenu blocks until the menu closes, so the two MenuOpen calls bracket its whole
    // life.
    commands.MenuOpen(true);
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
    commands.MenuOpen(false);
    if (chosen >= 1 && chosen <= std::size(kOptions)) {
        // Id 3 is kOptions[2], Blackboard. The state is read again, as it may have changed while
        // the menu was open.
        const MenuOption& option = kOptions[chosen - 1];
        (commands.*option.set)(!(commands.*option.isOn)());
    }
}
