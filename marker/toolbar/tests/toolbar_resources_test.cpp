// The toolbar's dialog template, icon, button bitmaps and version
// information, read back from the resources linked into this program.
#include "res/toolbar/toolbar_ids.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks an extended dialog template in memory.
class TemplateReader {
public:
    // Holds only a bare pointer with no end, so the reads trust the template's own counts and
    // terminators. The data must outlive the reader, which resource memory does.
    explicit TemplateReader(const void* data) : m_p(static_cast<const BYTE*>(data)) {}
    WORD Word()
    {
        // Copied byte by byte because a field can start at an address that does not suit its type,
        // such as a DWORD straight after a string. Each read also moves the pointer, so calls must
        // follow the order of the fields.
        WORD w;
        std::memcpy(&w, m_p, 2);
        m_p += 2;
        return w;
    }
    DWORD Dword()
    {
        DWORD d;
        std::memcpy(&d, m_p, 4);
        m_p += 4;
        return d;
    }
    short Short() { return static_cast<short>(Word()); }
    // A string, or an ordinal (0xFFFF followed by a number) written as "#n".
    std::string SzOrOrdinal()
    {
        // The first word decides the form: 0xFFFF 0x0080 gives "#128", while a single 0 word gives
        // "" and uses up just those two bytes. Anything else is already the first character.
        WORD first = Word();
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        std::string text;
        // Characters are stored as 16-bit units and narrowed to char. The loop consumes the
        // terminating zero, leaving the pointer on the next field.
        for (WORD c = first; c != 0; c = Word())
            text += static_cast<char>(c);
        return text;
    }
    void AlignDword(const void* base)
    {
        // Alignment counts from the start of the template, not from address zero: at offset 90
        // this steps twice to reach 92, and at 92 it does nothing.
        while ((m_p - static_cast<const BYTE*>(base)) % 4)
            ++m_p;
    }
    void Skip(size_t bytes) { m_p += bytes; }

private:
    const BYTE* m_p;
};

// One control as the template stores it, with position and size in dialog units rather than
// pixels.
struct Control {
    WORD id;
    std::string cls;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

// Turns a control into one line of text, so that a single string comparison covers all the fields
// and a failure prints both controls in full.
std::string Describe(const Control& c)
{
    char text[160];
    std::snprintf(text, sizeof text, "%u %s at %d,%d size %dx%d style %08lx ex %08lx", c.id, c.cls.c_str(),
                  c.x, c.y, c.cx, c.cy, static_cast<unsigned long>(c.style),
                  static_cast<unsigned long>(c.exStyle));
    return text;
}

// Templates name the predefined classes by ordinal or by name.
std::string ClassName(const std::string& stored)
{
    // SzOrOrdinal writes the ordinal in decimal, so 0x0080 arrives here as "#128" and 0x0082 as
    // "#130".
    if (stored == "#128")
        return "BUTTON";
    if (stored == "#130")
        return "STATIC";
    // Window class names ignore case, so "Button" and "BUTTON" must compare equal. The cast to
    // unsigned char keeps toupper within its allowed range for characters above 127.
    std::string upper = stored;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Finds a resource of the running program by number. Returns null when there is none, and then
// leaves *size untouched. The memory belongs to the loaded module and is never freed by the
// caller.
const void* LoadResourceData(LPCSTR type, int id, DWORD* size = nullptr)
{
    HRSRC found = ::FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!found)
        return nullptr;
    if (size)
        *size = ::SizeofResource(nullptr, found);
    return ::LockResource(::LoadResource(nullptr, found));
}

// Reads the template strictly front to back. Fields that are not checked must still be read, or
// every later value would come from the wrong offset.
TEST(ToolbarTemplate, MatchesTheToolbarLayout)
{
    const void* data = LoadResourceData(MAKEINTRESOURCEA(5) /* RT_DIALOG */, IDD_TOOLBAR);
    ASSERT_NE(nullptr, data);
    TemplateReader in(data);
    // Version 1 followed by 0xFFFF marks the extended format. The older format has another field
    // order, so the test stops here if either differs.
    ASSERT_EQ(1, in.Word()) << "extended template";
    ASSERT_EQ(0xFFFF, in.Word());
    in.Dword();  // help id
    EXPECT_EQ(static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), in.Dword());
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SYSMODAL | DS_SETFONT),
              in.Dword());
    const WORD count = in.Word();
    EXPECT_EQ(0, in.Short());
    EXPECT_EQ(0, in.Short());
    EXPECT_EQ(335, in.Short());
    EXPECT_EQ(36, in.Short());
    EXPECT_EQ("", in.SzOrOrdinal()) << "menu";
    EXPECT_EQ("", in.SzOrOrdinal()) << "window class";
    EXPECT_EQ("", in.SzOrOrdinal()) << "title";
    // The font fields exist only because DS_SETFONT is in the style checked above.
    EXPECT_EQ(8, in.Word()) << "point size";
    in.Word();   // weight
    in.Skip(2);  // italic, character set
    EXPECT_EQ("MS Sans Serif", in.SzOrOrdinal());

    std::vector<Control> controls;
    for (WORD i = 0; i < count; ++i) {
        // Each control starts on a DWORD boundary, whereas the font name or the previous control
        // may end between two.
        in.AlignDword(data);
        Control c;
        in.Dword();  // help id
        c.exStyle = in.Dword();
        c.style = in.Dword();
        c.x = in.Short();
        c.y = in.Short();
        c.cx = in.Short();
        c.cy = in.Short();
        // The extended format stores the id in 32 bits; the low 16 are kept.
        c.id = static_cast<WORD>(in.Dword());
        c.cls = ClassName(in.SzOrOrdinal());
        EXPECT_EQ("", in.SzOrOrdinal()) << "text of control " << c.id;
        // The word just read is the number of bytes that follow, so a count of 0 skips nothing
        // more.
        in.Skip(in.Word());  // creation data
        controls.push_back(c);
    }

    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD bitmapPush = child | BS_PUSHBUTTON | BS_BITMAP;
    // A check box drawn as a push button, which stays down while it is checked. Control 1000 has
    // the same styles except WS_TABSTOP.
    const DWORD toolButton = child | BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP;
    const DWORD gripLine = child | SS_SIMPLE | WS_DISABLED;
    const std::string button = "BUTTON", stat = "STATIC";
    // Listed in template order, which is also the order in which the dialog creates its controls
    // and Tab visits them, so a reordered template fails too.
    const Control expected[] = {
        {1003, button, 231, 1, 22, 12, bitmapPush, 0},
        {1006, stat, 2, 15, 271, 20, child | SS_SIMPLE, WS_EX_STATICEDGE},
        {1000, button, 2, 1, 20, 12, child | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0},
        {1001, button, 25, 1, 20, 12, toolButton, 0},
        {1012, button, 45, 1, 20, 12, toolButton, 0},
        {1002, button, 65, 1, 20, 12, toolButton, 0},
        {1014, button, 85, 1, 20, 12, toolButton, 0},
        {1015, button, 105, 1, 20, 12, toolButton, 0},
        {1004, button, 149, 1, 22, 12, toolButton, 0},
        {1016, button, 125, 1, 20, 12, toolButton, 0},
        {IDCANCEL, button, 321, 1, 12, 10, bitmapPush, 0},
        {1018, button, 309, 1, 12, 10, bitmapPush, 0},
        {1023, stat, 256, 4, 52, 1, gripLine, WS_EX_STATICEDGE},
        {1024, stat, 256, 6, 52, 1, gripLine, WS_EX_STATICEDGE},
        {1022, stat, 256, 8, 52, 1, gripLine, WS_EX_STATICEDGE},
        {1019, button, 171, 1, 20, 12, toolButton, 0},
        {1020, button, 191, 1, 20, 12, toolButton, 0},
        {1021, button, 211, 1, 20, 12, toolButton, 0},
    };
    // Must stop the test on a mismatch, because the loop below indexes expected by the number of
    // controls read.
    ASSERT_EQ(std::size(expected), controls.size());
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(Describe(expected[i]), Describe(controls[i])) << "control " << i;
}

TEST(ToolbarIcon, HoldsASmallAndALargeImage)
{
    const BYTE* group =
        static_cast<const BYTE*>(LoadResourceData(MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, IDI_LUMBRA));
    ASSERT_NE(nullptr, group);
    WORD count;
    // The group starts with three words, the third being the image count at offset 4. The 14-byte
    // entries follow from offset 6, each with its width in the first byte, so the second width is
    // at offset 20.
    std::memcpy(&count, group + 4, 2);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i)
        sizes.push_back(group[6 + 14 * i]);
    // Compares order and number as well as sizes: a third image or 32 before 16 fails.
    EXPECT_EQ((std::vector<int>{16, 32}), sizes);
}

// A button bitmap and the colour depth it is stored with.
struct BitmapCase {
    int id;
    WORD bitsPerPixel;
};

TEST(ToolbarBitmaps, AreSixteenPixelsSquareWithAMagentaBackground)
{
    const BitmapCase cases[] = {
        {IDB_SCISSORS, 4},    {IDB_MOVE, 4},      {IDB_ARROW, 4},
        {IDB_HIGHLIGHTER, 4}, {IDB_ERASER, 24},   {IDB_FILLED_RECTANGLE, 4},
        {IDB_RECTANGLE, 4},   {IDB_ELLIPSE, 4},   {IDB_FILLED_ELLIPSE, 4},
        {IDB_LINE, 4},        {IDB_CLOSE, 4},     {IDB_MINIMIZE, 4},
        {IDB_ARROW_TOOL, 4},  {IDB_TEXT_TOOL, 4}, {IDB_VANISHING_INK, 4},
    };
    for (const BitmapCase& c : cases) {
        // A bitmap resource has no file header; it begins directly with the BITMAPINFOHEADER. This
        // checks the stored form, and the pixels are checked below through GDI.
        const auto* header =
            static_cast<const BITMAPINFOHEADER*>(LoadResourceData(MAKEINTRESOURCEA(2) /* RT_BITMAP */, c.id));
        ASSERT_NE(nullptr, header) << c.id;
        // A positive height also means that the rows are stored from the bottom up.
        EXPECT_EQ(16, header->biWidth) << c.id;
        EXPECT_EQ(16, header->biHeight) << c.id;
        EXPECT_EQ(c.bitsPerPixel, header->biBitCount) << c.id;

        HBITMAP bitmap = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id));
        ASSERT_NE(nullptr, bitmap) << c.id;
        HDC dc = ::CreateCompatibleDC(nullptr);
        // The earlier object is kept so that it can be selected back before the deletes, as GDI
        // does not delete a bitmap still selected into a device context.
        HGDIOBJ previous = ::SelectObject(dc, bitmap);
        int magenta = 0, other = 0;
        // Each of the 256 pixels adds to exactly one of the two counters, so both being above zero
        // means background and picture are both present.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                (::GetPixel(dc, x, y) == 0x00FF00FF ? magenta : other)++;
        EXPECT_EQ(0x00FF00FFu, ::GetPixel(dc, 0, 0)) << c.id << ": corner is transparent";
        EXPECT_GT(magenta, 0) << c.id;
        EXPECT_GT(other, 0) << c.id << ": shows a picture";
        ::SelectObject(dc, previous);
        ::DeleteDC(dc);
        ::DeleteObject(bitmap);
    }
}

TEST(ProgramResources, NameTheProgramAndCarryAManifest)
{
    DWORD size = 0;
    const void* version = LoadResourceData(MAKEINTRESOURCEA(16) /* RT_VERSION */, 1, &size);
    ASSERT_NE(nullptr, version);
    std::vector<BYTE> copy(static_cast<const BYTE*>(version), static_cast<const BYTE*>(version) + size);
    char* product = nullptr;
    UINT length = 0;
    // The middle part of the path picks the string table by language and code page, so a table
    // under another pair is not found.
    ASSERT_TRUE(::VerQueryValueA(copy.data(), "\\StringFileInfo\\040904b0\\ProductName",
                                 reinterpret_cast<void**>(&product), &length));
    EXPECT_STREQ("Kelvo Screen marker", product);
    EXPECT_NE(nullptr, LoadResourceData(MAKEINTRESOURCEA(24) /* RT_MANIFEST */, 1));
}

// The system reads the display-scale settings from the program's manifest
// (the test program carries the same one) as the values Windows acts on.
TEST(ProgramResources, ManifestDeclaresPerMonitorAwarenessWithSystemAwarenessBeforeIt)
{
    // The newer dpiAwareness is a list from which Windows takes the first entry it knows: without
    // PerMonitorV2 it falls back to System. Versions that do not know that setting read dpiAware
    // instead.
    const struct {
        const wchar_t* nameSpace;
        const wchar_t* name;
        const wchar_t* expected;
    } settings[] = {
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness", L"PerMonitorV2, System"},
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true"},
    };
    for (const auto& setting : settings) {
        wchar_t value[64] = {};
        SIZE_T written = 0;
        // A null context means the active one, here that of the running program. The size is given
        // in characters, not bytes.
        ASSERT_TRUE(::QueryActCtxSettingsW(0, nullptr, setting.nameSpace, setting.name, value, 64, &written));
        EXPECT_STREQ(setting.expected, value);
    }
}

}  // namespace
