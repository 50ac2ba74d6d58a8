// The text tool's box: a real edit control in a small borderless popup
// above the canvas, so that keyboard layouts, dead keys, the input method,
// the caret, selection and paste all work as everywhere else. It shows the
// text in the pen colour over a copy of what was on the screen below it
// when it opened, and grows with the text. Enter (without Shift) and
// Escape end it; the owner hears of both through a posted message and
// takes the text as ink, or drops it.
#pragma once

#include "framework/afxwin.h"

#include <memory>
#include <string>

class TextBox : public CDialog {
public:
    // Posted to the owner when the box should close: wParam 1 to keep the
    // text, 0 to drop it.
    static constexpr UINT kDoneMessage = WM_APP + 3;

    // Opens the box with its text's top-left corner at `at` (screen
    // coordinates), owned by `owner`, and gives it the keyboard.
    TextBox(CWnd& owner, POINT at, COLORREF color, const LOGFONTW& font);
    ~TextBox() override;

    // The pen changed while typing: the text shows in `color` and `font`.
    void SetLook(COLORREF color, const LOGFONTW& font);
    std::wstring Text() const;
    const LOGFONTW& Font() const { return m_font; }
    // Where the first line's top-left corner is, on the screen.
    POINT TextOrigin() const { return m_ptOrigin; }
    // The box on the screen.
    RECT ScreenRect() const;

protected:
    LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    void OnTextChanged();
    DECLARE_MESSAGE_MAP()

private:
    class Edit;

    void FitToText();

    CWnd& m_owner;
    POINT m_ptOrigin;
    COLORREF m_crText;
    LOGFONTW m_font;
    CFont m_fontShown;
    // What the screen showed around the box when it opened, as the box's
    // background.
    RECT m_rcBackdrop{};
    CBitmap m_bmpBackdrop;
    CBrush m_brBackdrop;
    std::unique_ptr<Edit> m_edit;
    // The window that had the keyboard before the box took it.
    HWND m_hPreviousForeground = nullptr;
};
