// lumbra.exe drawing smooth ink as users see it: Wine outside its virtual
// desktop with a compositing manager (the "compositing" session of
// scripts/lib/session.sh), the only place Wine blends per-pixel alpha, and
// the screen read back through Wine's screen DC. Over plain windows of
// another program: edges take the pen colour in proportion to the exact
// coverage, the highlighter lets what is below show through, clicks pass
// just outside the ink, and erasing, undo and redo leave exact pixels.
#include "res/toolbar/toolbar_ids.h"
#include "tests/clicktarget.h"
#include "tests/keyinput.h"
#include "tests/markerdriver.h"
#include "tests/markerprocess.h"
#include "tests/mouseinput.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kYellow = 0x0000FFFF;
constexpr POINT kRestingPoint{640, 790};
// The smooth highlighter's opacity, of 255.
constexpr int kHighlighterOpacity = 102;

void WriteSetting(const wchar_t* name, DWORD value)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Kelvo\\Screen marker", name, REG_DWORD, &value,
                      sizeof(value));
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int Channel(COLORREF color, int shift) { return static_cast<int>(color >> shift & 0xFF); }

// How much of the pixel (x, y) lies inside, from 16 x 16 samples.
double ExactCoverage(int x, int y, const std::function<bool(double, double)>& inside)
{
    int in = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            in += inside(x + (i + 0.5) / 16, y + (j + 0.5) / 16);
    return in / 256.0;
}

// Whether the pixel (x, y) lies wholly inside: 17 x 17 points from edge to
// edge (a curve that cuts a sliver off a corner leaves its samples inside).
bool WhollyInside(int x, int y, const std::function<bool(double, double)>& inside)
{
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
            if (!inside(x + i / 16.0, y + j / 16.0))
                return false;
    return true;
}

// The points within `radius` of the segment between the centres of the
// pixels `a` and `b`: a stroke of the line tool.
std::function<bool(double, double)> Capsule(POINT a, POINT b, double radius)
{
    return [=](double x, double y) {
        const double ax = a.x + 0.5, ay = a.y + 0.5;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0, 1.0) : 0;
        return std::hypot(x - ax - t * dx, y - ay - t * dy) <= radius;
    };
}

// The ellipse of a drag from `a` to `b` (its box reaches the right and
// bottom pixels inclusive), as a ring `width` thick or, with width 0, filled.
std::function<bool(double, double)> Ellipse(POINT a, POINT b, double width)
{
    const double cx = (a.x + b.x + 1) / 2.0, cy = (a.y + b.y + 1) / 2.0;
    const double rx = (b.x + 1 - a.x) / 2.0, ry = (b.y + 1 - a.y) / 2.0;
    auto within = [=](double x, double y, double grow) {
        const double u = (x - cx) / (rx + grow), v = (y - cy) / (ry + grow);
        return u * u + v * v <= 1;
    };
    return [=](double x, double y) {
        return width == 0 ? within(x, y, 0) : within(x, y, width / 2) && !within(x, y, -width / 2);
    };
}

struct InkCase {
    const char* name;
    int tool;
    POINT from;  // relative to the case's cell
    POINT to;
    bool filled;
};

// One cell of 200 x 200 pixels per case, in a row.
constexpr InkCase kCases[] = {
    {"horizontal line", IDC_LINE, {30, 100}, {170, 100}, false},
    {"vertical line", IDC_LINE, {100, 30}, {100, 170}, false},
    {"45 degree line", IDC_LINE, {40, 160}, {160, 40}, false},
    {"30 degree line", IDC_LINE, {30, 140}, {160, 65}, false},
    {"circle", IDC_ELLIPSE, {40, 40}, {160, 160}, false},
    {"filled ellipse", IDC_FILLED_ELLIPSE, {30, 60}, {170, 140}, true},
};
constexpr int kCellSize = 200;
constexpr POINT kFirstCell{20, 200};

class SmoothInkEndToEnd : public testing::Test {
protected:
    // The marker with smooth ink, the pen `color` and `width`.
    HWND Start(COLORREF color, int width)
    {
        m_marker.reset();
        ForgetMarkerSettings();
        WriteSetting(L"SmoothInk", 1);
        WriteSetting(L"Color", color);
        WriteSetting(L"Width", static_cast<DWORD>(width));
        m_marker = std::make_unique<MarkerProcess>(MarkerProcess::Settings::KeptFromLastRun);
        m_hToolbar = m_marker->WaitForToolbar();
        if (m_hToolbar)
            SettleMarker(m_hToolbar);
        return m_hToolbar;
    }

    // Clicks the tool's button until it shows checked (under load Wine
    // may put a click at the pointer's previous place).
    void PickTool(int id)
    {
        RECT button;
        ::GetWindowRect(::GetDlgItem(m_hToolbar, id), &button);
        for (int attempt = 0; attempt < 5 && !IsToolChecked(m_hToolbar, id); ++attempt) {
            mouseinput::MoveTo(Centre(button));
            SettleMarker(m_hToolbar);
            mouseinput::LeftClick(Centre(button));
            SettleMarker(m_hToolbar);
        }
    }

    // A drag the marker sees from its first point: under load, Wine may
    // put a press at the pointer's previous place, so the pointer waits at
    // the start first.
    void Drag(POINT from, POINT to, int steps = 4)
    {
        mouseinput::MoveTo(from);
        SettleMarker(m_hToolbar);
        mouseinput::LeftDrag(from, to, steps);
    }

    void Settle()
    {
        mouseinput::MoveTo(kRestingPoint);
        SettleMarker(m_hToolbar);
    }

    std::unique_ptr<MarkerProcess> m_marker;
    HWND m_hToolbar = nullptr;
};

TEST_F(SmoothInkEndToEnd, EdgesFollowTheExactCoverageAndInsidesAreThePenColour)
{
    ClickTarget white(ScreenRect(), kWhite);
    for (int width : {2, 10, 20}) {
        ASSERT_TRUE(Start(kBlue, width));
        for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
            const InkCase& c = kCases[i];
            const POINT cell{kFirstCell.x + i * kCellSize, kFirstCell.y};
            if (!IsToolChecked(m_hToolbar, c.tool))
                PickTool(c.tool);
            Drag(POINT{cell.x + c.from.x, cell.y + c.from.y}, POINT{cell.x + c.to.x, cell.y + c.to.y});
        }
        Settle();
        const ScreenCapture screen = SteadyScreen(ScreenRect());
        screen.Save("smooth-width-" + std::to_string(width));
        for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
            const InkCase& c = kCases[i];
            const POINT cell{kFirstCell.x + i * kCellSize, kFirstCell.y};
            const POINT from{cell.x + c.from.x, cell.y + c.from.y};
            const POINT to{cell.x + c.to.x, cell.y + c.to.y};
            const auto inside =
                c.tool == IDC_LINE ? Capsule(from, to, width / 2.0) : Ellipse(from, to, c.filled ? 0 : width);
            int wrong = 0;
            int notPen = 0;
            int between = 0;
            for (int y = cell.y; y < cell.y + kCellSize; ++y) {
                for (int x = cell.x; x < cell.x + kCellSize; ++x) {
                    const double covered = ExactCoverage(x, y, inside);
                    const COLORREF shown = screen.Pixel(x, y);
                    if (covered == 1 && WhollyInside(x, y, inside)) {
                        notPen += shown != kBlue;
                        continue;
                    }
                    for (int shift : {0, 8, 16}) {
                        const int difference = Channel(kBlue, shift) - Channel(kWhite, shift);
                        const double expected = Channel(kWhite, shift) + covered * difference;
                        const double allowed = std::max(2.0, 0.12 * std::abs(difference));
                        if (std::abs(Channel(shown, shift) - expected) > allowed) {
                            ++wrong;
                            break;
                        }
                    }
                    between += shown != kBlue && shown != kWhite;
                }
            }
            EXPECT_EQ(0, wrong) << c.name << ", width " << width << ": edge pixels off the coverage";
            EXPECT_EQ(0, notPen) << c.name << ", width " << width << ": wholly covered pixels";
            EXPECT_GT(between, 0) << c.name << ", width " << width << ": no in-between value";
        }
    }
}

TEST_F(SmoothInkEndToEnd, TheHighlighterShowsWhatIsBelowEvenlyAndBuildsUp)
{
    ClickTarget white(RECT{0, 0, 640, 800}, kWhite);
    ClickTarget black(RECT{640, 0, 1280, 800}, kBlack);
    ASSERT_TRUE(Start(kYellow, 20));
    PickTool(IDC_HIGHLIGHTER);
    // Across both halves; then a bow tie that crosses itself at (320, 550)
    // over white; then a second stroke over the first.
    Drag(POINT{100, 300}, POINT{1180, 300}, 20);
    POINT at{220, 450};
    mouseinput::MoveTo(at);
    SettleMarker(m_hToolbar);
    mouseinput::LeftDown(at);
    for (POINT corner : {POINT{420, 650}, POINT{420, 450}, POINT{220, 650}}) {
        for (int step = 1; step <= 20; ++step)
            mouseinput::MoveTo(
                POINT{at.x + (corner.x - at.x) * step / 20, at.y + (corner.y - at.y) * step / 20});
        at = corner;
    }
    mouseinput::LeftUp(at);
    Drag(POINT{200, 240}, POINT{200, 360}, 6);
    Settle();
    const ScreenCapture screen = SteadyScreen(ScreenRect());
    screen.Save("smooth-highlighter");

    auto expect = [](COLORREF below, COLORREF pen, int layers, int shift) {
        double level = Channel(below, shift);
        for (int i = 0; i < layers; ++i)
            level += (Channel(pen, shift) - level) * kHighlighterOpacity / 255.0;
        return level;
    };
    struct Probe {
        const char* name;
        POINT at;
        COLORREF below;
        int layers;
    };
    const Probe probes[] = {
        {"over white", {400, 300}, kWhite, 1},  {"over black", {900, 300}, kBlack, 1},
        {"crossing", {320, 550}, kWhite, 1},    {"bow tie", {260, 490}, kWhite, 1},
        {"two strokes", {200, 300}, kWhite, 2},
    };
    for (const Probe& probe : probes) {
        const COLORREF shown = screen.Pixel(probe.at.x, probe.at.y);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(expect(probe.below, kYellow, probe.layers, shift), Channel(shown, shift), 2)
                << probe.name << ", channel at bit " << shift;
    }
}

TEST_F(SmoothInkEndToEnd, ClicksPassJustOutsideTheInkAndErasingUndoAndRedoAreExact)
{
    ClickTarget white(ScreenRect(), kWhite);
    ASSERT_TRUE(Start(kBlue, 10));
    // A line of width 10 along y = 200 covers the rows 195-205 in part.
    PickTool(IDC_LINE);
    Drag(POINT{100, 200}, POINT{500, 200}, 4);
    PickTool(IDC_FILLED_RECTANGLE);
    Drag(POINT{600, 300}, POINT{1000, 500}, 4);
    Settle();
    const RECT area{560, 260, 1040, 540};
    const ScreenCapture drawn = SteadyScreen(area);

    PickTool(IDC_ERASER);  // 14 pixels wide: rows 393-407 in part
    Drag(POINT{560, 400}, POINT{1040, 400}, 8);
    Settle();
    const ScreenCapture erased = SteadyScreen(area);
    erased.Save("smooth-erased");
    const auto erasedWholly = Capsule(POINT{560, 400}, POINT{1040, 400}, 7);
    int notDesktop = 0;
    int between = 0;
    for (int y = 380; y < 420; ++y) {
        for (int x = 620; x < 980; ++x) {
            if (WhollyInside(x, y, erasedWholly))
                notDesktop += erased.Pixel(x, y) != kWhite;
            between += erased.Pixel(x, y) != kWhite && erased.Pixel(x, y) != kBlue;
        }
    }
    EXPECT_EQ(0, notDesktop) << "where the eraser passed wholly";
    EXPECT_GT(between, 0) << "a soft edge";

    // Pixels that differ from `expected` once the screen shows it (the
    // compositor repaints a moment later), or after 20 seconds.
    auto differing = [&](const ScreenCapture& expected) {
        int count = 0;
        WaitUntil([&] {
            const ScreenCapture now(area);
            count = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    count += now.Pixel(x, y) != expected.Pixel(x, y);
            return count == 0;
        });
        return count;
    };
    keyinput::Chord({VK_CONTROL, 'Z'});
    Settle();
    EXPECT_EQ(0, differing(drawn)) << "undone";
    keyinput::Chord({VK_CONTROL, 'Y'});
    Settle();
    EXPECT_EQ(0, differing(erased)) << "redone";

    keyinput::Chord({VK_ESCAPE});
    WaitUntil([&] { return IsToolChecked(m_hToolbar, IDC_RELEASE); });
    ClickTarget::s_nLeftDowns = 0;
    mouseinput::LeftClick(POINT{300, 200});
    Settle();
    EXPECT_EQ(0, ClickTarget::s_nLeftDowns) << "a click inside the ink";
    for (POINT outside : {POINT{300, 194}, POINT{300, 206}}) {
        ClickTarget::s_nLeftDowns = 0;
        mouseinput::LeftClick(outside);
        EXPECT_TRUE(WaitUntil([] { return ClickTarget::s_nLeftDowns > 0; }))
            << "a click one pixel outside the fringe, y " << outside.y;
    }
}

// Vanishing ink in smooth ink: it shows in the pen colour, fades out and
// is gone 2.5 s after the release, leaving the screen exact, and undo
// does not bring it back.
TEST_F(SmoothInkEndToEnd, VanishingInkFadesAwayAndLeavesTheScreenExact)
{
    ClickTarget white(ScreenRect(), kWhite);
    ASSERT_TRUE(Start(kBlue, 10));
    Settle();
    const RECT area{150, 150, 650, 450};
    const ScreenCapture before = SteadyScreen(area);
    PickTool(IDC_VANISHING_INK);
    Drag(POINT{200, 300}, POINT{600, 300}, 6);
    const DWORD released = ::GetTickCount();
    mouseinput::MoveTo(kRestingPoint);
    EXPECT_TRUE(WaitUntil([&] { return ScreenCapture(area).Pixel(400, 300) == kBlue; })) << "it shows";
    EXPECT_TRUE(WaitUntil([&] { return SteadyScreen(area).SamePixels(before); })) << "it goes, exactly";
    EXPECT_LT(::GetTickCount() - released, 3000u + 200u) << "within 3 s (one steady read late)";
    keyinput::Chord({VK_CONTROL, 'Z'});
    Settle();
    EXPECT_TRUE(SteadyScreen(area).SamePixels(before)) << "undo does not bring it back";
}

// The README's picture: the same strokes in crisp ink (left) and smooth
// ink (right, switched on from the toolbar's menu), over white; saved as "ink-crisp-and-smooth"
// (marker/scripts/ink-screenshots.sh takes it at 100 % and 200 % scale).
TEST_F(SmoothInkEndToEnd, CrispAndSmoothInkSideBySide)
{
    ClickTarget white(ScreenRect(), kWhite);
    ForgetMarkerSettings();
    MarkerProcess marker;
    m_hToolbar = marker.WaitForToolbar();
    ASSERT_NE(nullptr, m_hToolbar);
    SettleMarker(m_hToolbar);
    const HDC screenDC = ::GetDC(nullptr);
    const int scale = ::GetDeviceCaps(screenDC, LOGPIXELSX);
    ::ReleaseDC(nullptr, screenDC);
    auto at = [&](int x, int y) { return POINT{x * scale / 96, y * scale / 96}; };
    for (int half = 0; half < 2; ++half) {
        const int left = half * 250;
        PickTool(IDC_LINE);
        Drag(at(left + 30, 200), at(left + 220, 130), 4);
        PickTool(IDC_ELLIPSE);
        Drag(at(left + 40, 220), at(left + 210, 300), 4);
        PickTool(IDC_HIGHLIGHTER);
        auto wave = [&](int step) {
            return at(left + 30 + step * 9, 345 + static_cast<int>(25 * std::sin(step * 0.4)));
        };
        mouseinput::MoveTo(wave(0));
        SettleMarker(m_hToolbar);
        mouseinput::LeftDown(wave(0));
        for (int step = 1; step <= 20; ++step)
            mouseinput::MoveTo(wave(step));
        mouseinput::LeftUp(wave(20));
        Settle();
        if (half == 0) {
            // Smooth ink from the toolbar's menu (its first item).
            RECT toolbar;
            ::GetWindowRect(m_hToolbar, &toolbar);
            mouseinput::RightClick(POINT{toolbar.left + 8, toolbar.top + 8});
            HWND menu = nullptr;
            ASSERT_TRUE(WaitUntil([&] { return (menu = ShownMenu(marker.Windows().processId)) != nullptr; }));
            RECT item;
            ::GetWindowRect(menu, &item);
            mouseinput::LeftClick(POINT{item.left + 30 * scale / 96, item.top + 10 * scale / 96});
            ASSERT_TRUE(WaitUntil([&] { return ShownMenu(marker.Windows().processId) == nullptr; }));
            Settle();
        }
    }
    const RECT shown{0, at(0, 110).y, at(500, 0).x, at(0, 390).y};
    const ScreenCapture screen = SteadyScreen(shown);
    screen.Save("ink-crisp-and-smooth");
    int crispBetween = 0;
    int smoothBetween = 0;
    for (int y = shown.top; y < shown.bottom; ++y) {
        for (int x = shown.left; x < shown.right; ++x) {
            const COLORREF pixel = screen.Pixel(x, y);
            (x < at(250, 0).x ? crispBetween : smoothBetween) += pixel != kWhite && pixel != kBlue;
        }
    }
    EXPECT_EQ(0, crispBetween) << "crisp ink: the pen colour or nothing";
    EXPECT_GT(smoothBetween, 0);
}

}  // namespace
