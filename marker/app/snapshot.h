// Snapshots of the annotated screen: the whole virtual screen as it shows
// (desktop and strokes together), saved as a PNG in the user's Pictures
// folder under "Screen marker" and put on the clipboard as a bitmap.
#pragma once

#include "framework/gdiobjects.h"
#include "framework/messagewindow.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What became of one snapshot.
struct SnapshotResult {
    std::wstring savedPath;  // empty when the file was not written
    std::wstring failure;    // why not, for the user
    bool onClipboard = false;
};

// Takes snapshots. The screen is copied and put on the clipboard at once;
// encoding and writing the file, which take long for a large desktop, run
// on a thread of their own, so the program's thread (which also serves the
// mouse hook) is never held up by them.
class SnapshotSaver {
public:
    using Done = std::function<void(const SnapshotResult&)>;

    // `done` is called on this thread when a snapshot is finished.
    explicit SnapshotSaver(Done done);
    // Waits for a file still being written.
    ~SnapshotSaver();
    SnapshotSaver(const SnapshotSaver&) = delete;
    SnapshotSaver& operator=(const SnapshotSaver&) = delete;

    // `clipboardOwner` is a window of this program.
    void Take(HWND clipboardOwner);

private:
    void Finish();

    Done m_done;
    std::optional<MessageWindow> m_window;
    std::thread m_worker;
    SnapshotResult m_result;  // the worker's until it has ended
};

// The parts, each usable alone.
namespace snapshot {

// 32-bit pixels, rows top-down, blue-green-red-unused.
struct Pixels {
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bgrx;
};

// A copy of the screen rectangle `area`, as it shows.
CBitmap CaptureScreen(const RECT& area);
// A copy of the whole virtual screen.
CBitmap CaptureVirtualScreen();
Pixels PixelsOf(HBITMAP picture);
// The picture as PNG bytes, encoded by the system's imaging component.
std::optional<std::vector<BYTE>> EncodePng(const Pixels& picture);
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
