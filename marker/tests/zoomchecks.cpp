/*
 * Paints a window of coloured blocks and checks, at sampled pixels, that a magnified monitor shows
 * the right part of an earlier capture. PatternAt derives a block's colour from screen coordinates
 * alone, so PatternProc paints from it and CheckMapping asks it again for what the toolbar hid in
 * that capture. The window must be painted before the capture is taken, and the zoom must have
 * settled before CheckMapping, which captures the monitor itself.
 */
#include "tests/zoomchecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zoomchecks {

namespace {

constexpr int kBlock = 32;
constexpr int kTolerance = 2;
constexpr int kEvenReach = 2;

LRESULT CALLBACK PatternProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    if (message == WM_ERASEBKGND)
        return 1;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hWnd, &ps);
        RECT window;
        ::GetWindowRect(hWnd, &window);
        // Blocks in screen coordinates, whatever monitor the window begins on.
        for (int y = ps.rcPaint.top - (window.top + ps.rcPaint.top) % kBlock - kBlock; y < ps.rcPaint.bottom;
             y += kBlock)
            for (int x = ps.rcPaint.left - (window.left + ps.rcPaint.left) % kBlock - kBlock;
                 x < ps.rcPaint.right; x += kBlock) {
                // The loops start one block early because % is negative left of or above the
                // origin: with window.left -100 and painting from 0, x starts at 0 + 4 - 32 = -28,
                // which is -128 on screen, a block border. The colour at that corner holds for the
                // whole block.
                const HBRUSH brush = ::CreateSolidBrush(PatternAt(window.left + x, window.top + y));
                const RECT block{x, y, x + kBlock, y + kBlock};
                ::FillRect(dc, &block, brush);
                ::DeleteObject(brush);
            }
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= kTolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= kTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= kTolerance;
}

COLORREF PictureAt(const ScreenCapture& before, const RECT& toolbar, POINT pt)
{
    return ::PtInRect(&toolbar, pt) ? PatternAt(pt.x, pt.y) : before.Pixel(pt.x, pt.y);
}

}  // namespace

// Adding 1000 keeps the block indexes, and so the remainders, from going negative down to about
// -32000 pixels. At (0, 0) both are 1000, which gives RGB(80, 30, 110); the next block to the
// right is RGB(133, 30, 147).
COLORREF PatternAt(int x, int y)
{
    // Blocks left of or above the origin count down from -1.
    const int bx = (x < 0 ? x - kBlock + 1 : x) / kBlock + 1000;
    const int by = (y < 0 ? y - kBlock + 1 : y) / kBlock + 1000;
    return RGB(40 + (bx * 53) % 160, 30 + (by * 71) % 200, 60 + ((bx + by) * 37) % 150);
}

PatternWindow::PatternWindow(const RECT& area)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PatternProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "LumbraZoomPattern";
    ::RegisterClassA(&wc);
    m_hWnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, area.left,
                               area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_hWnd);
}

PatternWindow::~PatternWindow() { ::DestroyWindow(m_hWnd); }

MappingResult CheckMapping(const ScreenCapture& before, const RECT& monitor, const RECT& toolbar,
                           double scale, POINT pointer)
{
    const ScreenCapture screen(monitor);
    const int width = monitor.right - monitor.left, height = monitor.bottom - monitor.top;
    const long sourceWidth = std::lround(width / scale), sourceHeight = std::lround(height / scale);
    const POINT inMonitor{pointer.x - monitor.left, pointer.y - monitor.top};
    // Dividing by width - 1 lets the pointer's last pixel reach the fraction 1: at 4x on 1280
    // pixels, pointer 1279 gives 1280 - 320 = 960, so the source ends exactly at the picture's
    // right edge.
    const double sourceLeft = std::lround(double(inMonitor.x) / (width - 1) * (width - sourceWidth));
    const double sourceTop = std::lround(double(inMonitor.y) / (height - 1) * (height - sourceHeight));
    MappingResult result;
    for (int y = 0; y < height; y += 5)
        for (int x = 0; x < width; x += 5) {
            const POINT onScreen{monitor.left + x, monitor.top + y};
            if (::PtInRect(&toolbar, onScreen) ||
                (std::abs(x - inMonitor.x) < 6 && std::abs(y - inMonitor.y) < 6))
                continue;
            // The half pixels map centre to centre, not corner to corner. At 2x with sourceLeft
            // 320, x = 640 gives 320 + 320.25 - 0.5 = 639.75, which rounds to 640.
            const double px = sourceLeft + (x + 0.5) * sourceWidth / width - 0.5;
            const double py = sourceTop + (y + 0.5) * sourceHeight / height - 0.5;
            const POINT mapped{monitor.left + std::lround(px), monitor.top + std::lround(py)};
            const COLORREF expected = PictureAt(before, toolbar, mapped);
            bool even = true;
            for (int dy = -kEvenReach; dy <= kEvenReach && even; ++dy)
                for (int dx = -kEvenReach; dx <= kEvenReach && even; ++dx) {
                    const POINT around{std::clamp<LONG>(mapped.x + dx, monitor.left, monitor.right - 1),
                                       std::clamp<LONG>(mapped.y + dy, monitor.top, monitor.bottom - 1)};
                    even = PictureAt(before, toolbar, around) == expected;
                }
            if (!even)
                continue;
            // No wrong pixels is also the result when nothing could be compared, so a caller has
            // to look at this count too.
            ++result.checked;
            // The increment runs only on a mismatch and yields 0 just once, so firstWrong keeps
            // the first one in row order.
            if (!Near(screen.Pixel(onScreen.x, onScreen.y), expected) && result.wrong++ == 0)
                result.firstWrong = onScreen;
        }
    if (result.wrong)
        screen.Save("zoom-wrong-" + std::to_string(int(scale * 100)) + "-" + std::to_string(pointer.x) + "-" +
                    std::to_string(pointer.y));
    return result;
}

}  // namespace zoomchecks
