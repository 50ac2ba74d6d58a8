// Driving a running lumbra.exe from an end-to-end test: waiting until it has
// handled the input sent so far, its tool buttons, the balloon notices and
// menus it shows, and the choices it has stored.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// Lets the marker handle the input sent so far and paint.
inline void SettleMarker(HWND toolbar)
{
    for (int i = 0; i < 3; ++i) {
        DWORD_PTR result;
        ::SendMessageTimeoutA(toolbar, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result);
        ::Sleep(60);
    }
}

inline bool IsToolChecked(HWND toolbar, int id)
{
    return ::SendMessageA(::GetDlgItem(toolbar, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The text of a balloon (a tooltip window) the process shows now; "" when
// it shows none.
inline std::string ShownBalloonText(DWORD processId)
{
    struct Search {
        DWORD processId;
        std::string text;
    } search{processId, ""};
    ::EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hWnd, &owner);
            char className[64] = "";
            ::GetClassNameA(hWnd, className, sizeof(className));
            if (owner != search->processId || std::string(className) != "tooltips_class32" ||
                !::IsWindowVisible(hWnd))
                return TRUE;
            char text[512] = "";
            DWORD_PTR copied = 0;
            ::SendMessageTimeoutA(hWnd, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                                  2000, &copied);
            search->text = text;
            return search->text.empty();
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

// The popup menu the process shows now, or nullptr.
inline HWND ShownMenu(DWORD processId)
{
    struct Search {
        DWORD processId;
        HWND menu;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hWnd, &owner);
            char className[16] = "";
            ::GetClassNameA(hWnd, className, sizeof(className));
            if (owner == search->processId && std::string(className) == "#32768" && ::IsWindowVisible(hWnd))
                search->menu = hWnd;
            return search->menu == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.menu;
}

// The smooth-ink choice the marker has stored (none until one is made).
inline std::optional<DWORD> StoredSmoothInk()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Kelvo\\Screen marker", L"SmoothInk", RRF_RT_REG_DWORD,
                       nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}
