// A short notice in a balloon pointing at a window (the toolbar): for what
// the user must learn of but need not answer, such as a shortcut that
// another program holds or a snapshot that could not be written. It goes
// away by itself after a while.
#pragma once

#include <windows.h>

#include <string>

class BalloonNotice {
public:
    BalloonNotice() = default;
    ~BalloonNotice();
    BalloonNotice(const BalloonNotice&) = delete;
    BalloonNotice& operator=(const BalloonNotice&) = delete;

    // Shows `text` under `title`, the balloon's tip at the bottom centre of
    // `anchor`, for `milliseconds`; replaces a notice still shown.
    void Show(HWND anchor, const std::wstring& title, const std::wstring& text, UINT milliseconds = 10000);
    void Hide();
    bool IsShown() const;

private:
    static void CALLBACK HideOnTimer(HWND tooltip, UINT, UINT_PTR, DWORD);

    HWND m_hTooltip = nullptr;
    HWND m_hAnchor = nullptr;
    std::wstring m_text;
};
