// Snapshots: the file names and the never-overwriting write, then the real
// program's Ctrl+Alt+S, its PNG decoded again and the clipboard's picture
// both compared with a screenshot of the same moment, and a folder that
// cannot be written.
#include "app/snapshot.h"
#include "framework/dc.h"
#include "framework/selectedobject.h"
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr POINT kRestingPoint{640, 760};

std::wstring TempFolder(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that ends in a backslash, so the name can follow directly. A
    // folder that exists already is simply used again.
    std::wstring folder = std::wstring(temp) + name;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Gives an empty list for a missing folder as well as for an empty one, so callers can poll before
// the folder has been made.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Skips subfolders, and with them the "." and ".." entries that the search returns.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Removes `path`, be it a folder of files or a file.
void Remove(const std::wstring& path)
{
    // All the calls are made whatever the path is, and those that do not fit just fail. For a file
    // the loop finds nothing, RemoveDirectoryW fails and DeleteFileW removes it. A folder has to
    // be emptied first, since RemoveDirectoryW takes only empty ones.
    for (const std::wstring& name : FilesIn(path))
        ::DeleteFileW((path + L"\\" + name).c_str());
    ::RemoveDirectoryW(path.c_str());
    ::DeleteFileW(path.c_str());
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(SnapshotFiles, AreNamedByLocalTimeWithASuffixForEachCopy)
{
    // The third field of SYSTEMTIME is the day of the week: this is Wednesday (3), 16 December, at
    // 14:03:27.
    const SYSTEMTIME t{2026, 12, 3, 16, 14, 3, 27, 0};
    EXPECT_EQ(L"2026-12-16 14-03-27.png", snapshot::FileName(t, 1));
    EXPECT_EQ(L"2026-12-16 14-03-27 (2).png", snapshot::FileName(t, 2));

    const std::wstring folder = TempFolder(L"snapshot-names");
    const std::vector<BYTE> first{1, 2, 3}, second{4, 5};
    std::wstring failure;
    EXPECT_EQ(folder + L"\\2026-12-16 14-03-27.png", snapshot::WriteNewFile(folder, t, first, failure));
    // The same time again meets the file just written, so the second copy gets the suffix and the
    // first keeps its bytes.
    EXPECT_EQ(folder + L"\\2026-12-16 14-03-27 (2).png", snapshot::WriteNewFile(folder, t, second, failure));
    std::ifstream kept(Narrow(folder + L"\\2026-12-16 14-03-27.png"), std::ios::binary);
    EXPECT_EQ(first, (std::vector<BYTE>(std::istreambuf_iterator<char>(kept), {}))) << "never overwritten";
    // Windows does not delete the file while this stream holds it open, and Remove below would
    // leave the folder behind.
    kept.close();

    std::wstring missingFolder;
    // The folder is not created on the way: the result is empty and the last argument receives the
    // reason.
    EXPECT_FALSE(snapshot::WriteNewFile(folder + L"\\missing", t, first, missingFolder));
    EXPECT_FALSE(missingFolder.empty());
    Remove(folder);
}

// COM for one test.
struct ComScope {
    ComScope() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { ::CoUninitialize(); }
};

// The pixels of a PNG file, decoded by WIC, as a capture at (0, 0).
std::optional<ScreenCapture> DecodePng(const std::wstring& path)
{
    // Declared before the COM pointers so that it is destroyed after them: the interfaces must be
    // released before CoUninitialize runs.
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapSource> bgra;
    UINT width = 0, height = 0;
    // The steps run in order and the first failure ends the chain, with no result. Callers can
    // therefore try again on a file that is still being written.
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.Get(), &bgra)) ||
        FAILED(bgra->GetSize(&width, &height)))
        return std::nullopt;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    CBitmap picture;
    // The bitmap's own memory, reached through bits, is what WIC copies the pixels into.
    picture.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // A row takes width * 4 bytes with no padding, as 32-bit pixels always end on the 4-byte
    // boundary that bitmap rows need: 1280 pixels make 5120 bytes.
    if (FAILED(bgra->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(bits))))
        return std::nullopt;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    SelectedObject selected(memory, picture);
    return ScreenCapture(memory, RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)});
}

// The bitmap on the clipboard, as a capture at (0, 0).
std::optional<ScreenCapture> ClipboardPicture()
{
    // Fails while another program has the clipboard open, and then there is no picture to compare.
    if (!::OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<ScreenCapture> picture;
    // The handle belongs to the clipboard: it is not deleted here, and its pixels are read before
    // CloseClipboard.
    if (HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))) {
        BITMAP size{};
        ::GetObjectW(bitmap, sizeof(size), &size);
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        SelectedObject selected(memory, bitmap);
        picture.emplace(memory, RECT{0, 0, size.bmWidth, size.bmHeight});
    }
    ::CloseClipboard();
    return picture;
}

int DifferentPixels(const ScreenCapture& a, const ScreenCapture& b)
{
    // Walks over the first capture's area and reads the second at the same coordinates, so the
    // second must cover at least that area. 0 means that they are equal throughout.
    const RECT& area = a.Area();
    int different = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            different += a.Pixel(x, y) != b.Pixel(x, y);
    return different;
}

class SnapshotEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t* pictures = nullptr;
        ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures)));
        m_folder = std::wstring(pictures) + L"\\Screen marker";
        ::CoTaskMemFree(pictures);
        // Removes what an earlier run left, be it a folder or a file of that name, so that
        // whatever is found there later comes from this test.
        Remove(m_folder);
    }
    void TearDown() override { Remove(m_folder); }

    // The marker with one blue stroke through (350, 300).
    void StartAndDraw()
    {
        m_marker = std::make_unique<MarkerProcess>();
        m_hToolbar = m_marker->WaitForToolbar();
        ASSERT_NE(nullptr, m_hToolbar);
        SettleMarker(m_hToolbar);
        keyinput::Chord({VK_CONTROL, VK_MENU, 'D'});
        ASSERT_TRUE(WaitUntil([&] { return IsToolChecked(m_hToolbar, IDC_HIGHLIGHTER); }));
        mouseinput::LeftDrag({200, 300}, {500, 320}, 6);
        mouseinput::MoveTo(kRestingPoint);
        SettleMarker(m_hToolbar);
        // The stroke falls from y = 300 to 320 between x = 200 and 500, so at its middle, x = 350,
        // it is at y = 310.
        ASSERT_EQ(kBlue, ScreenCapture().Pixel(350, 310));
    }

    std::wstring m_folder;
    std::unique_ptr<MarkerProcess> m_marker;
    HWND m_hToolbar = nullptr;
};

TEST_F(SnapshotEndToEnd, SavesTheScreenAsPngAndPutsItOnTheClipboard)
{
    StartAndDraw();
    // Taken just before the hotkey, with the pointer at rest, so that the snapshot should show
    // exactly the same pixels.
    const ScreenCapture screen;
    keyinput::Chord({VK_CONTROL, VK_MENU, 'S'});
    std::vector<std::wstring> saved;
    // The list that ended the wait is kept in saved, and the checks below use it.
    ASSERT_TRUE(WaitUntil([&] { return !(saved = FilesIn(m_folder)).empty(); }));
    SettleMarker(m_hToolbar);
    ASSERT_EQ(1u, saved.size());
    const std::wstring& name = saved.front();
    // 19 characters of date and time and 4 of ".png" make 23. A copy's suffix such as " (2)" would
    // make it longer.
    ASSERT_EQ(23u, name.size()) << Narrow(name);
    EXPECT_EQ(L" ", name.substr(10, 1));
    EXPECT_EQ(L".png", name.substr(19));

    // The file shows in the folder as soon as it is created; it decodes once written.
    std::optional<ScreenCapture> file;
    ASSERT_TRUE(WaitUntil([&] { return (file = DecodePng(m_folder + L"\\" + name)).has_value(); }));
    // The sizes are compared first, because the pixel comparison reads both pictures over the same
    // area.
    EXPECT_EQ(ScreenRect().right, file->Area().right);
    EXPECT_EQ(ScreenRect().bottom, file->Area().bottom);
    EXPECT_EQ(0, DifferentPixels(screen, *file)) << "the file shows the screen";
    file->Save("snapshot-decoded");

    const std::optional<ScreenCapture> clipboard = ClipboardPicture();
    ASSERT_TRUE(clipboard.has_value());
    EXPECT_EQ(0, DifferentPixels(screen, *clipboard)) << "the clipboard holds the same picture";
    EXPECT_EQ("", ShownBalloonText(m_marker->Windows().processId));
}

TEST_F(SnapshotEndToEnd, AFolderThatCannotBeWrittenGivesABalloonAndKeepsTheDrawing)
{
    // A file where the folder should be: nothing can be written there.
    std::ofstream(Narrow(m_folder)) << "in the way";
    // SetUp has cleared the path, so the file just made has the folder's name to itself. TearDown
    // removes it again.
    StartAndDraw();
    keyinput::Chord({VK_CONTROL, VK_MENU, 'S'});
    std::string balloon;
    EXPECT_TRUE(
        WaitUntil([&] { return !(balloon = ShownBalloonText(m_marker->Windows().processId)).empty(); }));
    // The message has to tell both halves: the file failed, but the picture can still be pasted.
    EXPECT_NE(std::string::npos, balloon.find("could not be saved")) << balloon;
    EXPECT_NE(std::string::npos, balloon.find("on the clipboard")) << balloon;
    // Read at the same point as before the hotkey, so a drawing cleared by the failure would show
    // here.
    EXPECT_EQ(kBlue, ScreenCapture().Pixel(350, 310)) << "the drawing stays";
    ScreenCapture().Save("snapshot-unwritable");
}

}  // namespace
