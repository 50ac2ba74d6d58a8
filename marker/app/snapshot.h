// Snapshots of the annotated screen: the whole virtual screen as it shows
// (desktop and strokes together), saved as a PNG in the user's Pictures
// folder under "Screen marker" and put on the clipboard as a bitmap.
#pragma once

#include "framework/gdiobjects.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// What became of one snapshot.
struct SnapshotResult {
    std::wstring savedPath;  // empty when the file was not written
    std::wstring failure;    // why not, for the user
    bool onClipboard = false;
};

// Takes the snapshot now; `clipboardOwner` is a window of this program.
SnapshotResult TakeSnapshot(HWND clipboardOwner);

// The parts, each usable alone.
namespace snapshot {

// A copy of the whole virtual screen.
CBitmap CaptureVirtualScreen();
// The picture as PNG bytes, encoded by the system's imaging component.
std::optional<std::vector<BYTE>> EncodePng(HBITMAP picture);
// "2026-12-16 14-03-27.png"; from the second copy on " (2)", " (3)", ...
std::wstring FileName(const SYSTEMTIME& localTime, int copy);
// Writes `bytes` to a new file in `folder` named for `localTime`, adding a
// suffix rather than replacing a file that exists. Returns the path, or
// none with `failure` set; nothing half-written is left behind.
std::optional<std::wstring> WriteNewFile(const std::wstring& folder, const SYSTEMTIME& localTime,
                                         const std::vector<BYTE>& bytes, std::wstring& failure);
// The user's Pictures folder followed by "\Screen marker", created if
// missing; none (with `failure`) when it cannot be had.
std::optional<std::wstring> SnapshotFolder(std::wstring& failure);
// Hands the bitmap to the clipboard, which owns it from then on.
bool PutOnClipboard(HWND owner, CBitmap picture);

}  // namespace snapshot
