// The remembered settings: which stored values are kept, what the registry
// gives back, and the real program restarted with what was chosen before
// (or with corrupt values, which fall back to the defaults).
#include "app/markersettings.h"
#include "res/toolbar/toolbar_ids.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// COLORREF order: blue is the third byte, red the lowest.
constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kRed = 0x000000FF;
constexpr POINT kRestingPoint{640, 760};

// One row of stored values and the settings that ValidSettings must make of them. The position is
// only checked for being there or not.
struct ValidityCase {
    const char* name;
    StoredSettings stored;
    COLORREF color;
    int width;
    ToolKind tool;
    bool hasPosition;
    bool smoothInk;
};

TEST(MarkerSettings, KeepsOnlyWhatTheToolbarCouldHaveChosen)
{
    // The stored values stand in the order colour, width, tool, x, y, smooth ink, then two left
    // empty here. Each bad value gives way to its default: width 7 becomes 10. A position needs
    // both halves, so x = 100 without y gives none.
    const ValidityCase cases[] = {
        {"nothing stored", {}, kBlue, 10, ToolHighlighter, false, false},
        {"all valid", {kRed, 20, ToolLine, 100, 200, 1, {}, {}}, kRed, 20, ToolLine, true, true},
        {"key colour",
         {0x00CCBBAA, 2, ToolEraser, {}, {}, 0, {}, {}},
         0x00CCBBAA,
         2,
         ToolEraser,
         false,
         false},
        {"colour not offered",
         {0x00123456, {}, {}, {}, {}, {}, {}, {}},
         kBlue,
         10,
         ToolHighlighter,
         false,
         false},
        {"colour beyond 24 bits",
         {0xFF0000FF, {}, {}, {}, {}, {}, {}, {}},
         kBlue,
         10,
         ToolHighlighter,
         false,
         false},
        {"width not offered", {{}, 7, {}, {}, {}, {}, {}, {}}, kBlue, 10, ToolHighlighter, false, false},
        {"release is no drawing tool",
         {{}, {}, ToolRelease, {}, {}, {}, {}, {}},
         kBlue,
         10,
         ToolHighlighter,
         false,
         false},
        {"the vanishing ink, the last tool",
         {{}, {}, ToolVanishing, {}, {}, {}, {}, {}},
         kBlue,
         10,
         ToolVanishing,
         false,
         false},
        {"tool out of range", {{}, {}, 11, {}, {}, {}, {}, {}}, kBlue, 10, ToolHighlighter, false, false},
        {"half a position", {{}, {}, {}, 100, {}, {}, {}, {}}, kBlue, 10, ToolHighlighter, false, false},
        {"smooth ink neither 0 nor 1",
         {{}, {}, {}, {}, {}, 2, {}, {}},
         kBlue,
         10,
         ToolHighlighter,
         false,
         false},
    };
    for (const ValidityCase& c : cases) {
        // The cases go through the check directly, without touching the registry.
        const MarkerSettings settings = ValidSettings(c.stored);
        EXPECT_EQ(c.color, settings.color) << c.name;
        EXPECT_EQ(c.width, settings.width) << c.name;
        EXPECT_EQ(c.tool, settings.drawingTool) << c.name;
        EXPECT_EQ(c.hasPosition, settings.toolbarPosition.has_value()) << c.name;
        EXPECT_EQ(c.smoothInk, settings.smoothInk) << c.name;
    }
    // Registry numbers are unsigned, but a monitor left of the primary one has negative
    // coordinates. -1500 is stored as 0xFFFFFA24 and has to come back as -1500.
    const MarkerSettings leftOfPrimary =
        ValidSettings({{}, {}, {}, static_cast<DWORD>(-1500), 40, {}, {}, {}});
    EXPECT_EQ(-1500, leftOfPrimary.toolbarPosition->x);
}

TEST(MarkerSettings, KeepsSpotlightRadiiAndShownClicksInRange)
{
    // Both ends of the radius range count as valid: 30 and 600 are kept. 29 and 601 give the
    // default 150 and are not pulled to the nearest limit. For shown clicks only a stored 1 means
    // on; 2 reads as off.
    struct Case {
        std::optional<DWORD> radius;
        std::optional<DWORD> showClicks;
        int expectedRadius;
        bool expectedShowClicks;
    } cases[] = {
        {{}, {}, 150, false},  {200, 1, 200, true}, {30, 0, 30, false},
        {600, {}, 600, false}, {29, 2, 150, false}, {601, {}, 150, false},
    };
    for (const Case& c : cases) {
        StoredSettings stored;
        stored.spotlightRadius = c.radius;
        stored.showClicks = c.showClicks;
        const MarkerSettings settings = ValidSettings(stored);
        EXPECT_EQ(c.expectedRadius, settings.spotlightRadius) << c.radius.value_or(0);
        // The 9 appears only in a failure message, to tell a missing value from a stored 0.
        EXPECT_EQ(c.expectedShowClicks, settings.showClicks) << c.showClicks.value_or(9);
    }
}

// The size is in bytes, not characters, and for a string it includes the closing null: L"red"
// takes 8. The key is created if it is not there.
void WriteValue(const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, settingsstore::kKeyPath, name, type, data, size);
}

void WriteDword(const wchar_t* name, DWORD value) { WriteValue(name, REG_DWORD, &value, sizeof(value)); }

// Values of the wrong type or out of range, and a place on no monitor.
void WriteCorruptSettings()
{
    // Starts from an empty store, so that no good value from an earlier run is left among the bad
    // ones.
    ForgetMarkerSettings();
    const wchar_t text[] = L"red";
    WriteValue(L"Color", REG_SZ, text, sizeof(text));
    WriteDword(L"Width", 7);
    // Wrong in type and in length: two bytes of binary data where a 32-bit number is expected.
    const BYTE bytes[] = {3, 0};
    WriteValue(L"Tool", REG_BINARY, bytes, sizeof(bytes));
    // Both halves are present and readable, so only the check against the monitors can turn this
    // place down.
    WriteDword(L"ToolbarX", static_cast<DWORD>(-20000));
    WriteDword(L"ToolbarY", 30000);
}

TEST(MarkerSettings, UnreadableValuesReadAsMissing)
{
    WriteCorruptSettings();
    const StoredSettings stored = settingsstore::Read();
    EXPECT_FALSE(stored.color.has_value());
    // Reading filters by type but not by meaning: 7 is a proper number and comes through, and Load
    // then replaces it with 10.
    EXPECT_EQ(7u, stored.width.value_or(0));
    EXPECT_FALSE(stored.tool.has_value());
    const MarkerSettings settings = settingsstore::Load();
    EXPECT_EQ(kBlue, settings.color);
    EXPECT_EQ(10, settings.width);
    EXPECT_EQ(ToolHighlighter, settings.drawingTool);
    // Clears the bad values so that later tests do not find them.
    ForgetMarkerSettings();
}

class SettingsEndToEnd : public testing::Test {
protected:
    // Returns null if no toolbar appeared, which lets a test assert on the call itself. The
    // argument decides whether the run begins with the defaults or with what the last one left.
    HWND Start(MarkerProcess::Settings settings)
    {
        m_marker = std::make_unique<MarkerProcess>(settings);
        m_hToolbar = m_marker->WaitForToolbar();
        if (m_hToolbar)
            SettleMarker(m_hToolbar);
        return m_hToolbar;
    }
    void Close()
    {
        ::PostMessageA(m_hToolbar, WM_CLOSE, 0, 0);
        // The process must be gone before a test starts the next one or changes the registry, so
        // that two runs do not overlap.
        EXPECT_TRUE(m_marker->WaitForExit());
        m_marker.reset();
    }
    RECT ToolbarRect() const
    {
        RECT rc;
        ::GetWindowRect(m_hToolbar, &rc);
        return rc;
    }
    void Click(POINT pt)
    {
        mouseinput::LeftClick(pt);
        // Moves the pointer off the toolbar before settling, so that it does not rest on the
        // control just clicked.
        mouseinput::MoveTo(kRestingPoint);
        SettleMarker(m_hToolbar);
    }
    POINT Client(int x, int y) const
    {
        // Mouse input takes screen coordinates, while the tests give places inside the toolbar,
        // which may have been moved.
        POINT pt{x, y};
        ::ClientToScreen(m_hToolbar, &pt);
        return pt;
    }
    // Ctrl+Alt+D, then a horizontal stroke at y = 400; returns which tool
    // button it checked.
    int DrawWithTheRememberedTool()
    {
        keyinput::Chord({VK_CONTROL, VK_MENU, 'D'});
        SettleMarker(m_hToolbar);
        // Stays 0 if none of the three buttons is checked, so a wrong tool fails the caller's
        // comparison.
        int checked = 0;
        for (int id : {IDC_HIGHLIGHTER, IDC_LINE, IDC_RECTANGLE})
            if (IsToolChecked(m_hToolbar, id))
                checked = id;
        mouseinput::LeftDrag({200, 400}, {600, 400}, 6);
        mouseinput::MoveTo(kRestingPoint);
        SettleMarker(m_hToolbar);
        return checked;
    }
    // The height of the run of `color` through (400, 400).
    static int StrokeHeight(const ScreenCapture& screen, COLORREF color)
    {
        int height = 0;
        // Counts the matching pixels in the 80 rows from 360 to 439. A level stroke of width 20 at
        // y = 400 gives 20, so the stroke's width can be read off the screen.
        for (int y = 360; y < 440; ++y)
            height += screen.Pixel(400, y) == color;
        return height;
    }

    std::unique_ptr<MarkerProcess> m_marker;
    HWND m_hToolbar = nullptr;
};

TEST_F(SettingsEndToEnd, ChoicesSurviveARestart)
{
    ASSERT_TRUE(Start(MarkerProcess::Settings::Defaults));
    const RECT defaultPlace = ToolbarRect();
    // This gives x = 76 + 28 + 6 = 110 and y = 48: two steps of 14 to the right, then 6 pixels in
    // from the corner.
    Click(Client(76 + 2 * 14 + 6, 42 + 6));  // red, lower row
    Click(Client(380, 40));                  // width 20
    RECT line;
    ::GetWindowRect(::GetDlgItem(m_hToolbar, IDC_LINE), &line);
    Click(POINT{(line.left + line.right) / 2, (line.top + line.bottom) / 2});
    RECT grip;
    ::GetWindowRect(::GetDlgItem(m_hToolbar, IDC_GRIP_LINE_2), &grip);
    const POINT grab{(grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2};
    // The toolbar is dragged by its grip, 300 pixels left and 200 down.
    mouseinput::LeftDrag(grab, {grab.x - 300, grab.y + 200}, 8);
    SettleMarker(m_hToolbar);
    const RECT moved = ToolbarRect();
    // Asks for only 100 of the 300 pixels: enough to prove that it moved, without fixing the exact
    // place.
    ASSERT_LT(moved.left, defaultPlace.left - 100) << "the toolbar was dragged";
    Close();

    ASSERT_TRUE(Start(MarkerProcess::Settings::KeptFromLastRun));
    // Compared with the place measured before closing and not with one worked out from the drag.
    EXPECT_EQ(moved.left, ToolbarRect().left);
    EXPECT_EQ(moved.top, ToolbarRect().top);
    EXPECT_TRUE(IsToolChecked(m_hToolbar, IDC_RELEASE)) << "the program still starts released";
    EXPECT_EQ(IDC_LINE, DrawWithTheRememberedTool());
    const ScreenCapture screen;
    screen.Save("settings-restored");
    // One number covers two choices: pixels count only if they are red, and there are 20 of them
    // only if the width was kept.
    EXPECT_EQ(20, StrokeHeight(screen, kRed));
}

TEST_F(SettingsEndToEnd, CorruptValuesFallBackToTheDefaults)
{
    ASSERT_TRUE(Start(MarkerProcess::Settings::Defaults));
    // Measured in a run with default settings, so the test does not depend on the size of the
    // screen.
    const RECT defaultPlace = ToolbarRect();
    Close();

    // Written after the first run has ended, so that nothing it stores can replace the bad values.
    WriteCorruptSettings();
    ASSERT_TRUE(Start(MarkerProcess::Settings::KeptFromLastRun));
    EXPECT_EQ(defaultPlace.left, ToolbarRect().left) << "a place on no monitor is not used";
    EXPECT_EQ(defaultPlace.top, ToolbarRect().top);
    EXPECT_EQ(IDC_HIGHLIGHTER, DrawWithTheRememberedTool());
    // Blue and 10 are the defaults, in place of the text stored as colour and the width of 7.
    EXPECT_EQ(10, StrokeHeight(ScreenCapture(), kBlue));
}

}  // namespace
