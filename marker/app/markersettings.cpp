/*
 * Turns the registry's loose DWORDs into settings the program can use, and writes each new choice
 * straight back. Load reads the raw values, keeps a missing one apart from zero through optional,
 * and lets ValidSettings put the default built into MarkerSettings in place of what fails its
 * check. Each value is judged by itself, except the toolbar's two coordinates, which count only as
 * a pair. Nothing is cached here: every save goes to the registry by itself.
 */
#include "app/markersettings.h"

#include "toolbar/pickers.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsOfferedColor(DWORD color)
{
    return color == g_crKeyColor ||
           std::find(std::begin(g_crPalette), std::end(g_crPalette), color) != std::end(g_crPalette);
}

bool IsOfferedWidth(DWORD width)
{
    return std::find(std::begin(g_nPenWidths), std::end(g_nPenWidths), static_cast<int>(width)) !=
           std::end(g_nPenWidths);
}

// A range check, so the drawing tools must stay consecutive in ToolKind, with ToolEraser first and
// kLastDrawingTool last.
bool IsDrawingTool(DWORD tool) { return tool >= ToolEraser && tool <= kLastDrawingTool; }

std::optional<DWORD> ReadDword(HKEY key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes the call fail for a value of another type, so a string under this
    // name counts as missing.
    if (::RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void WriteDword(const wchar_t* name, DWORD value)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, settingsstore::kKeyPath, name, REG_DWORD, &value, sizeof(value));
}

}  // namespace

MarkerSettings ValidSettings(const StoredSettings& stored)
{
    MarkerSettings settings;
    if (stored.color && IsOfferedColor(*stored.color))
        settings.color = *stored.color;
    if (stored.width && IsOfferedWidth(*stored.width))
        settings.width = static_cast<int>(*stored.width);
    if (stored.tool && IsDrawingTool(*stored.tool))
        settings.drawingTool = static_cast<ToolKind>(*stored.tool);
    // Stored as the two's complement of a position left of or above the
    // primary monitor.
    if (stored.toolbarX && stored.toolbarY)
        settings.toolbarPosition =
            POINT{static_cast<LONG>(*stored.toolbarX), static_cast<LONG>(*stored.toolbarY)};
    // Anything above 1 is neither yes nor no: a stored 2 leaves the default rather than counting
    // as true.
    if (stored.smoothInk && *stored.smoothInk <= 1)
        settings.smoothInk = *stored.smoothInk == 1;
    if (stored.spotlightRadius && *stored.spotlightRadius >= Spotlight::kMinRadius &&
        *stored.spotlightRadius <= Spotlight::kMaxRadius)
        settings.spotlightRadius = static_cast<int>(*stored.spotlightRadius);
    if (stored.showClicks && *stored.showClicks <= 1)
        settings.showClicks = *stored.showClicks == 1;
    return settings;
}

namespace settingsstore {

const wchar_t kKeyPath[] = L"Software\\Kelvo\\Screen marker";

StoredSettings Read()
{
    StoredSettings stored;
    HKEY key = nullptr;
    // Without the key every field stays empty, and ValidSettings then yields pure defaults.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return stored;
    stored.color = ReadDword(key, L"Color");
    stored.width = ReadDword(key, L"Width");
    stored.tool = ReadDword(key, L"Tool");
    stored.toolbarX = ReadDword(key, L"ToolbarX");
    stored.toolbarY = ReadDword(key, L"ToolbarY");
    stored.smoothInk = ReadDword(key, L"SmoothInk");
    stored.spotlightRadius = ReadDword(key, L"SpotlightRadius");
    stored.showClicks = ReadDword(key, L"ShowClicks");
    ::RegCloseKey(key);
    return stored;
}

MarkerSettings Load() { return ValidSettings(Read()); }

void SavePen(COLORREF color, int width)
{
    WriteDword(L"Color", color);
    WriteDword(L"Width", static_cast<DWORD>(width));
}

void SaveDrawingTool(ToolKind tool) { WriteDword(L"Tool", static_cast<DWORD>(tool)); }

void SaveToolbarPosition(POINT topLeft)
{
    // A negative coordinate wraps: -8 is stored as 0xFFFFFFF8, and the cast to LONG in
    // ValidSettings makes it -8 again.
    WriteDword(L"ToolbarX", static_cast<DWORD>(topLeft.x));
    WriteDword(L"ToolbarY", static_cast<DWORD>(topLeft.y));
}

void SaveSmoothInk(bool smooth) { WriteDword(L"SmoothInk", smooth ? 1 : 0); }

void SaveSpotlightRadius(int radius) { WriteDword(L"SpotlightRadius", static_cast<DWORD>(radius)); }

void SaveShowClicks(bool shown) { WriteDword(L"ShowClicks", shown ? 1 : 0); }

}  // namespace settingsstore
