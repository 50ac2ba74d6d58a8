// HoverButton: turns a dialog's button into a flat owner-drawn image button
// that lights up under the pointer, shows a sunken edge while pressed or
// checked, draws a centred image with a transparent colour, and shows a
// tooltip. A button whose template style is a check box keeps a checked
// state of its own (check-box mode), toggled by each click before the
// parent's command handler runs.
//
// Painting goes through three virtual steps, background, border and image,
// so that a derived class can give the button another face.
#pragma once

#include "framework/button.h"
#include "framework/dc.h"
#include "framework/gdiobjects.h"
#include "framework/tooltipctrl.h"

class HoverButton : public CButton {
public:
    HoverButton() = default;

    // In check-box mode sets the checked state; otherwise does nothing.
    int SetCheck(bool checked, bool redraw = true);
    bool GetCheck() const { return m_bChecked; }
    int SetFlat(bool flat, bool redraw = true);
    // The button owns `bitmap` from now on. Pixels of `transparent` show the
    // face. Returns 0, or 1 when the bitmap's size cannot be read, or 2 when
    // the mask cannot be made (the button is then left without an image).
    int SetBitmap(HBITMAP bitmap, COLORREF transparent);
    // Balloon look for the tooltip; must come before the first text.
    int SetTooltipBalloon();
    void SetTooltipText(LPCSTR text, bool activate = true);

    bool IsCheckBoxMode() const { return m_bIsCheckBox; }
    bool IsDefault() const { return m_bIsDefault; }
    bool IsHovering() const { return m_bHover; }
    const CToolTipCtrl& GetToolTip() const { return m_toolTip; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // Relays every message of the button to the tooltip and turns a double
    // click into a second press, so that it counts as a second click.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;

    virtual void OnDrawBackground(CDC* dc, RECT* rect);
    virtual void OnDrawBorder(CDC* dc, RECT* rect);
    virtual void DrawTheBitmap(CDC* dc, const RECT* item, bool pressed, bool disabled);

    void OnKillFocus(CWnd* newFocus);
    void OnMouseMove(UINT flags, POINT point);
    void OnSysColorChange();
    BOOL OnClicked();
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnEnable(BOOL enabled);
    void OnCancelMode();
    UINT OnGetDlgCode();
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    // The tooltip's area follows the button's size.
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    bool m_bFlat = true;
    bool m_bHover = false;
    // The state of the paint in progress, set by DrawItem.
    bool m_bPressed = false;
    bool m_bFocused = false;
    bool m_bDisabled = false;
    bool m_bIsDefault = false;
    bool m_bIsCheckBox = false;
    bool m_bChecked = false;

private:
    void InitToolTip();
    void CancelHover();
    void FreeBitmaps();
    // Invalidates the whole button (with erasing) once it has a window.
    void Redraw();

    CToolTipCtrl m_toolTip;
    DWORD m_dwToolTipStyle = 0;
    CBitmap m_hBitmap;
    CBitmap m_hMask;  // 1 bit per pixel: 1 where the image is transparent
    COLORREF m_crTransparent = 0;
    SIZE m_sizeBitmap{};
};
