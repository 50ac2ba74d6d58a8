// Prints what drawing costs on this machine: for freehand strokes of 100,
// 1 000 and 10 000 moves, and for short strokes until 1, 100 and 1 000 are
// committed, the median cost of one move (hook call to finished paint) and
// of one commit, and the number of rectangles in the canvas's window
// region. The canvas, router and paints are the program's own; the events
// are fed to the router as the hook would feed them.
#include "app/markerapp.h"
#include "res/toolbar/toolbar_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
}

class Bench {
public:
    Bench()
    {
        ::QueryPerformanceFrequency(&m_frequency);
        m_app.m_pMainWnd = &m_app.m_dlgToolbar;
        m_app.CreateWindows();
        m_app.m_dlgToolbar.Create(IDD_TOOLBAR);
        PumpMessages();
        Canvas().SelectTool(ToolHighlighter);
    }

    OverlayCanvas& Canvas() { return m_app.m_dlgCanvas; }

    // Feeds one event to the router and lets the canvas paint at once,
    // including the repaint that a new window shape asks for; returns the
    // milliseconds taken.
    double Event(UINT message, POINT pt)
    {
        // A paint left over from unpainted moves is not this event's cost.
        ::ValidateRect(Canvas(), nullptr);
        LARGE_INTEGER start = Now();
        Canvas().OnMouseHook(message, pt);
        for (int paint = 0; paint < 4 && ::GetUpdateRect(Canvas(), nullptr, FALSE); ++paint)
            Canvas().UpdateWindow();
        LARGE_INTEGER end = Now();
        return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
               static_cast<double>(m_frequency.QuadPart);
    }

    struct StrokeCost {
        double medianMove;
        double commit;
    };

    // A stroke along `path`; every `paintEvery`-th move is painted and
    // timed, the others only go through the router (their paints would
    // merge into the next one, as they do when moves come faster than
    // paints).
    StrokeCost Stroke(const std::vector<POINT>& path, size_t paintEvery)
    {
        std::vector<double> moves;
        Event(WM_LBUTTONDOWN, path.front());
        for (size_t i = 0; i < path.size(); ++i) {
            if ((i + 1) % paintEvery == 0)
                moves.push_back(Event(WM_MOUSEMOVE, path[i]));
            else
                Canvas().OnMouseHook(WM_MOUSEMOVE, path[i]);
        }
        double commit = Event(WM_LBUTTONUP, path.back());
        PumpMessages();
        return StrokeCost{Median(moves), commit};
    }

    // A stroke through the router alone, with no paint: the commit still
    // paints it into the committed image and unites its region, and the
    // next timed paint applies the new window shape.
    void StrokeUnpainted(const std::vector<POINT>& path)
    {
        Canvas().OnMouseHook(WM_LBUTTONDOWN, path.front());
        for (const POINT& pt : path)
            Canvas().OnMouseHook(WM_MOUSEMOVE, pt);
        Canvas().OnMouseHook(WM_LBUTTONUP, path.back());
        ::ValidateRect(Canvas(), nullptr);
    }

    int RegionRectangles()
    {
        HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
        Canvas().GetWindowRgn(shape);
        DWORD size = ::GetRegionData(shape, 0, nullptr);
        std::vector<char> data(size);
        ::GetRegionData(shape, size, reinterpret_cast<RGNDATA*>(data.data()));
        ::DeleteObject(shape);
        return static_cast<int>(reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount);
    }

    void Clear()
    {
        Canvas().ClearAll();
        PumpMessages();
    }

private:
    static LARGE_INTEGER Now()
    {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        return now;
    }

    MarkerApp m_app;
    LARGE_INTEGER m_frequency;
};

// A long scribble over most of the screen: a Lissajous curve with steps
// of a few pixels, crossing itself often as handwriting does.
std::vector<POINT> Scribble(int moves)
{
    std::vector<POINT> path;
    for (int i = 0; i < moves; ++i) {
        path.push_back(POINT{640 + static_cast<int>(520 * std::sin(i * 0.0071)),
                             400 + static_cast<int>(330 * std::sin(i * 0.0113 + 0.5))});
    }
    return path;
}

// A short mark of 20 moves somewhere on the screen, chosen by `seed`.
std::vector<POINT> ShortMark(unsigned seed)
{
    unsigned state = seed * 2654435761u + 12345u;
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(range));
    };
    POINT at{40 + next(1160), 40 + next(700)};
    std::vector<POINT> path;
    for (int i = 0; i < 20; ++i) {
        at.x += next(9) - 1;
        at.y += next(9) - 4;
        path.push_back(at);
    }
    return path;
}

void FreehandStrokes(Bench& bench)
{
    std::printf("One freehand stroke (highlighter, width 10) on an empty canvas\n");
    std::printf("%8s %12s %12s %12s %14s\n", "moves", "move", "commit", "rectangles",
                "moves painted");
    for (int moves : {100, 1000, 10000}) {
        bench.Clear();
        const size_t paintEvery = moves == 10000 ? 25 : 1;
        Bench::StrokeCost cost = bench.Stroke(Scribble(moves), paintEvery);
        std::printf("%8d %12.3f %12.3f %12d %14s\n", moves, cost.medianMove, cost.commit,
                    bench.RegionRectangles(), paintEvery == 1 ? "all" : "every 25th");
        std::fflush(stdout);
    }
}

void CommittedStrokes(Bench& bench)
{
    constexpr int kTimedStrokes = 20;
    std::printf("\nShort strokes (20 moves, highlighter, width 10) scattered over the screen;\n"
                "the last move of each is painted and timed, every release is timed;\n"
                "medians over the strokes added to reach the count, at most the last %d\n"
                "(earlier ones go through the router unpainted: painted, 1 000 take hours here)\n",
                kTimedStrokes);
    std::printf("%8s %12s %12s %12s\n", "strokes", "move", "commit", "rectangles");
    bench.Clear();
    int committed = 0;
    for (int target : {1, 100, 1000}) {
        std::vector<double> moves;
        std::vector<double> commits;
        for (; committed < target - kTimedStrokes; ++committed)
            bench.StrokeUnpainted(ShortMark(static_cast<unsigned>(committed)));
        while (committed < target) {
            Bench::StrokeCost cost = bench.Stroke(ShortMark(static_cast<unsigned>(committed)), 20);
            moves.push_back(cost.medianMove);
            commits.push_back(cost.commit);
            ++committed;
        }
        std::printf("%8d %12.3f %12.3f %12d\n", committed, Median(moves), Median(commits),
                    bench.RegionRectangles());
        std::fflush(stdout);
    }
}

}  // namespace

// With an argument, only that part: "freehand" or "committed";
// "--no-history" measures without the undo history (as before it existed).
int main(int argc, char** argv)
{
    std::string only;
    bool history = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-history")
            history = false;
        else
            only = argv[i];
    }
    Bench bench;
    bench.Canvas().KeepHistory(history);
    std::printf("Screen %dx%d; undo history %s; times in milliseconds (medians).\n\n",
                ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), history ? "on" : "off");
    if (only.empty() || only == "freehand")
        FreehandStrokes(bench);
    if (only.empty() || only == "committed")
        CommittedStrokes(bench);
    return 0;
}
