/*
 * Copies the virtual screen, puts it on the clipboard and writes it as a PNG from a worker thread.
 * SnapshotSaver::Take does the screen and clipboard work itself, then gives the worker its own
 * copy of the pixels; the worker encodes them, finds the folder, writes the file and posts a
 * message back. That message makes Finish join the worker and report. m_result is shared without a
 * lock: it belongs to the worker from its start until the join.
 */
#include "app/snapshot.h"

#include "framework/dc.h"
#include "framework/selectedobject.h"

#include <shlobj.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>

using Microsoft::WRL::ComPtr;

namespace {

constexpr int kMaxCopies = 1000;
constexpr UINT kSnapshotDone = WM_APP + 1;

// The system's text for an error code, without its closing full stop and
// line break.
std::wstring SystemMessage(DWORD error)
{
    // Stays null if the system has no text for the code; LocalFree accepts null, and the number is
    // reported instead.
    wchar_t* text = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text ? text : L"";
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty())
        message = L"error " + std::to_wstring(error);
    return message;
}

// COM for this thread for as long as one snapshot takes.
class ComScope {
public:
    // S_FALSE, meaning COM was already set up on this thread, also succeeds and needs its own
    // CoUninitialize; a thread in the other apartment mode fails here and must not be
    // uninitialized.
    ComScope() : m_bOwned(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope()
    {
        if (m_bOwned)
            ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_bOwned;
};

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (IsOpen())
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    operator HANDLE() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool WriteAll(HANDLE file, const std::vector<BYTE>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // WriteFile takes a DWORD length, so the bytes go out in pieces of at most 1 MiB: 2.5 MiB
        // takes two full pieces and a half one.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return ::FlushFileBuffers(file) != FALSE;
}

}  // namespace

namespace snapshot {

// The area is in screen coordinates, right and bottom exclusive. CAPTUREBLT includes layered
// windows lying over the desktop.
CBitmap CaptureScreen(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    CClientDC screen(nullptr);
    CBitmap picture;
    // Made from the screen's context: a bitmap compatible with a fresh memory context would be
    // monochrome.
    picture.CreateCompatibleBitmap(&screen, width, height);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    SelectedObject selected(memory, picture);
    ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
    return picture;
}

CBitmap CaptureVirtualScreen()
{
    // Negative when a monitor lies left of the primary one: left -1920 with width 3840 gives right
    // 1920.
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return CaptureScreen(RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                              top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)});
}

// The picture must not be selected into a device context, as GetDIBits requires.
Pixels PixelsOf(HBITMAP picture)
{
    BITMAP size{};
    ::GetObjectW(picture, sizeof(size), &size);
    Pixels pixels;
    pixels.width = static_cast<UINT>(size.bmWidth);
    pixels.height = static_cast<UINT>(size.bmHeight);
    // Four bytes a pixel leave no row padding: 1920 x 1080 takes 8,294,400 bytes.
    pixels.bgrx.resize(std::size_t(pixels.width) * pixels.height * 4);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.bmWidth;
    info.bmiHeader.biHeight = -size.bmHeight;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    CClientDC screen(nullptr);
    ::GetDIBits(screen, picture, 0, pixels.height, pixels.bgrx.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

std::optional<std::vector<BYTE>> EncodePng(const Pixels& picture)
{
    // Declared before the COM pointers so that it is destroyed after them; they must be released
    // while COM is still running.
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmap> bitmap;
    ComPtr<IWICBitmapSource> rgb;
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    UINT width = 0, height = 0;
    WICRect all{};
    bool encoded =
        SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateBitmapFromMemory(picture.width, picture.height, GUID_WICPixelFormat32bppBGR,
                                                  picture.width * 4, static_cast<UINT>(picture.bgrx.size()),
                                                  const_cast<BYTE*>(picture.bgrx.data()), &bitmap)) &&
        SUCCEEDED(::WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, bitmap.Get(), &rgb)) &&
        SUCCEEDED(rgb->GetSize(&width, &height)) &&
        SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(width, height));
    // The chain stops at the first failure, so no call uses a pointer that an earlier one failed
    // to fill. Converting to 24-bit BGR drops the unused fourth byte, which is not alpha.
    if (!encoded)
        return std::nullopt;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    all = WICRect{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    if (FAILED(frame->SetPixelFormat(&format)) || FAILED(frame->WriteSource(rgb.Get(), &all)) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return std::nullopt;

    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return std::nullopt;
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    // Encoding left the stream's position after the data, so it goes back to the start before
    // reading.
    LARGE_INTEGER start{};
    ULONG read = 0;
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size())
        return std::nullopt;
    return bytes;
}

std::wstring FileName(const SYSTEMTIME& t, int copy)
{
    wchar_t name[64];
    std::swprintf(name, 64, L"%04u-%02u-%02u %02u-%02u-%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    std::wstring result = name;
    if (copy > 1)
        result += L" (" + std::to_wstring(copy) + L")";
    return result + L".png";
}

// Only a name that is taken leads to another try; other errors end the search at once and are
// reported.
std::optional<std::wstring> WriteNewFile(const std::wstring& folder, const SYSTEMTIME& localTime,
                                         const std::vector<BYTE>& bytes, std::wstring& failure)
{
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const std::wstring path = folder + L"\\" + FileName(localTime, copy);
        // Kept outside the inner scope, whose end closes the file: opened without sharing, it
        // could not be deleted while still open.
        bool written = false;
        {
            // CREATE_NEW: a file that exists is never replaced, even one
            // made between a check and the write.
            FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.IsOpen()) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                    continue;
                failure = SystemMessage(error);
                return std::nullopt;
            }
            written = WriteAll(file, bytes);
            // The error is read before the handle closes, as CloseHandle may overwrite it.
            if (!written)
                failure = SystemMessage(::GetLastError());
        }
        if (written)
            return path;
        ::DeleteFileW(path.c_str());  // no half-written picture left behind
        return std::nullopt;
    }
    failure = L"too many snapshots with the same time";
    return std::nullopt;
}

std::optional<std::wstring> SnapshotFolder(std::wstring& failure)
{
    // Has to be freed with CoTaskMemFree whether or not the call succeeds.
    wchar_t* pictures = nullptr;
    const HRESULT found = ::SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures);
    std::wstring folder = SUCCEEDED(found) && pictures ? pictures : L"";
    ::CoTaskMemFree(pictures);
    if (folder.empty()) {
        failure = L"there is no Pictures folder";
        return std::nullopt;
    }
    folder += L"\\Screen marker";
    // A folder from an earlier snapshot makes the call fail with ERROR_ALREADY_EXISTS, which is as
    // good as success.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        failure = SystemMessage(::GetLastError());
        return std::nullopt;
    }
    return folder;
}

bool PutOnClipboard(HWND owner, CBitmap picture)
{
    if (!::OpenClipboard(owner))
        return false;
    // EmptyClipboard comes first: it makes the window the clipboard's owner, which
    // SetClipboardData needs.
    bool put =
        ::EmptyClipboard() && ::SetClipboardData(CF_BITMAP, static_cast<HBITMAP>(picture.GetSafeHandle()));
    if (put)
        picture.Detach();  // the clipboard's now
    ::CloseClipboard();
    return put;
}

}  // namespace snapshot

SnapshotSaver::SnapshotSaver(Done done) : m_done(std::move(done)) {}

// Joining is required: destroying a std::thread that is still joinable ends the program. The
// result of that snapshot is not reported.
SnapshotSaver::~SnapshotSaver()
{
    if (m_worker.joinable())
        m_worker.join();
}

void SnapshotSaver::Take(HWND clipboardOwner)
{
    if (m_worker.joinable())
        m_worker.join();  // one file at a time
    if (!m_window)
        m_window.emplace([this](UINT message, WPARAM, LPARAM) {
            if (message != kSnapshotDone)
                return false;
            Finish();
            return true;
        });

    SYSTEMTIME now;
    ::GetLocalTime(&now);
    CBitmap picture = snapshot::CaptureVirtualScreen();
    // Read before the bitmap is moved to the clipboard, which then owns it.
    snapshot::Pixels pixels = snapshot::PixelsOf(picture);
    // No worker is running here, so m_result can be reset without a lock.
    m_result = SnapshotResult{};
    m_result.onClipboard = snapshot::PutOnClipboard(clipboardOwner, std::move(picture));

    HWND notify = m_window->GetSafeHwnd();
    m_worker = std::thread([this, pixels = std::move(pixels), now, notify] {
        const std::optional<std::vector<BYTE>> png = snapshot::EncodePng(pixels);
        // Each step runs only if the one before succeeded, and a step that fails leaves its reason
        // in m_result.failure. A failed write has the folder put in front of it.
        if (!png) {
            m_result.failure = L"the picture could not be encoded";
        } else if (std::optional<std::wstring> folder = snapshot::SnapshotFolder(m_result.failure)) {
            if (std::optional<std::wstring> path =
                    snapshot::WriteNewFile(*folder, now, *png, m_result.failure))
                m_result.savedPath = *path;
            else
                m_result.failure = *folder + L": " + m_result.failure;
        }
        ::PostMessageA(notify, kSnapshotDone, 0, 0);
    });
}

void SnapshotSaver::Finish()
{
    // A message may find the worker joined already; there is then nothing to report.
    if (!m_worker.joinable())
        return;
    // The join is what makes the worker's writes to m_result visible here.
    m_worker.join();
    m_done(m_result);
}
