/*
 * Shows a timed warning balloon below a window, using a tracking tooltip with one registered tool.
 * Show creates the tooltip on first use and reuses it for the same anchor; Hide or the timer
 * procedure deactivates it without destroying it.
 */
#include "widgets/balloonnotice.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kBalloonToolId = 1;
constexpr UINT_PTR kHideTimer = 1;
constexpr int kMaxWidth = 320;

// The window and id identify the tool; `text` may be null for messages that only need to find it.
TTTOOLINFOW ToolInfo(HWND anchor, const std::wstring* text)
{
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = anchor;
    info.uId = kBalloonToolId;
    info.lpszText = text ? const_cast<LPWSTR>(text->c_str()) : nullptr;
    return info;
}

}  // namespace

BalloonNotice::~BalloonNotice()
{
    if (m_hTooltip)
        ::DestroyWindow(m_hTooltip);
}

void BalloonNotice::Show(HWND anchor, const std::wstring& title, const std::wstring& text, UINT milliseconds)
{
    // Must precede the change of m_hAnchor, because Hide looks the tool up by the old anchor.
    Hide();
    // Owner and tool belong to the old anchor, so another anchor needs a new tooltip.
    if (m_hTooltip && anchor != m_hAnchor) {
        ::DestroyWindow(m_hTooltip);
        m_hTooltip = nullptr;
    }
    m_hAnchor = anchor;
    m_text = text;
    if (!m_hTooltip) {
        INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&classes);
        m_hTooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, anchor, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(m_hTooltip, TTM_SETMAXTIPWIDTH, 0, kMaxWidth);
        TTTOOLINFOW info = ToolInfo(anchor, &m_text);
        ::SendMessageW(m_hTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    } else {
        TTTOOLINFOW info = ToolInfo(anchor, &m_text);
        ::SendMessageW(m_hTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
    ::SendMessageW(m_hTooltip, TTM_SETTITLEW, TTI_WARNING, reinterpret_cast<LPARAM>(title.c_str()));

    // An anchor from x = 100 to 500 puts the tip at 300, on its bottom edge.
    RECT anchorRect;
    ::GetWindowRect(anchor, &anchorRect);
    ::SendMessageW(m_hTooltip, TTM_TRACKPOSITION, 0,
                   MAKELPARAM((anchorRect.left + anchorRect.right) / 2, anchorRect.bottom));
    TTTOOLINFOW info = ToolInfo(anchor, nullptr);
    ::SendMessageW(m_hTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    // A timer with its own procedure: the tooltip's window procedure never
    // sees it.
    ::SetTimer(m_hTooltip, kHideTimer, milliseconds, &BalloonNotice::HideOnTimer);
}

void BalloonNotice::Hide()
{
    if (!m_hTooltip)
        return;
    ::KillTimer(m_hTooltip, kHideTimer);
    TTTOOLINFOW info = ToolInfo(m_hAnchor, nullptr);
    ::SendMessageW(m_hTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

bool BalloonNotice::IsShown() const { return m_hTooltip && ::IsWindowVisible(m_hTooltip); }

void CALLBACK BalloonNotice::HideOnTimer(HWND tooltip, UINT, UINT_PTR, DWORD)
{
    ::KillTimer(tooltip, kHideTimer);
    // A static callback has no object to ask, so it fetches the tool from the tooltip itself;
    // index 0 is the only one added.
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    if (::SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info)))
        ::SendMessageW(tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}
