// CToolTipCtrl: a common-controls tooltip window. Its tools are areas of
// other windows; the owner relays its mouse messages to it (RelayEvent).
#pragma once

#include "framework/wnd.h"

#include <string>

class CToolTipCtrl : public CWnd {
public:
    // A pop-up tooltip owned by `owner`, with `style` added (e.g. TTS_BALLOON).
    BOOL Create(CWnd* owner, DWORD style = 0);

    void Activate(BOOL activate);
    int SetMaxTipWidth(int width);
    int GetToolCount() const;
    // A tool for `rect` of `wnd` (client pixels), known by `toolId`.
    BOOL AddTool(CWnd* wnd, LPCSTR text, const RECT* rect, UINT_PTR toolId);
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId);
    // The tool's new area (client pixels of `wnd`).
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect);
    void RelayEvent(MSG* msg);
    // The text of the tool, "" when there is none. The control hands out at
    // most 80 characters of it.
    std::string GetText(CWnd* wnd, UINT_PTR toolId) const;
};
