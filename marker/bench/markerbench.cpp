// Prints what drawing costs on this machine, every stroke painted: for
// a freehand stroke at its moves 100, 1 000 and 10 000, and for short strokes
// until 1, 100 and 1 000 are committed, the median cost of one move (router
// call to finished paint) and of one commit, and what the canvas's window
// shapes hold; then the ratios that show whether the costs grow with what
// is drawn or with the stroke's length, the slowest single move, and the
// longest time a call of the router (what the hook does) took, and how
// the slow moves are spread (the 99.9th percentile, the moves slower than
// a frame). All of it for crisp ink, then for smooth ink, and the two side
// by side. Then the views over the drawing: a pan move of the zoom at 4x
// and a move of the spotlight, median and slowest. The canvas, router, views and paints are the
// program's own; the events are fed to the application as the hook would
// feed them.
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

int RegionRectangles(HRGN region)
{
    DWORD size = ::GetRegionData(region, 0, nullptr);
    std::vector<char> data(size);
    ::GetRegionData(region, size, reinterpret_cast<RGNDATA*>(data.data()));
    return static_cast<int>(reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount);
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
        PumpMessages();
    }

    OverlayCanvas& Canvas() { return m_app.m_dlgCanvas; }
    MarkerApp& App() { return m_app; }

    // Feeds one event to the router and lets the canvas apply it and paint
    // everything it changed; returns the milliseconds taken.
    double Event(UINT message, POINT pt)
    {
        const LARGE_INTEGER start = Now();
        m_app.RouteMouseEvent(message, pt, 0);
        m_fSlowestRouterCall = std::max(m_fSlowestRouterCall, Milliseconds(start, Now()));
        PumpMessages();
        return Milliseconds(start, Now());
    }

    struct StrokeCost {
        std::vector<double> moves;  // in the order of the path
        double commit;
    };

    // A stroke along `path`, every move painted and timed.
    StrokeCost Stroke(const std::vector<POINT>& path)
    {
        StrokeCost cost;
        Event(WM_LBUTTONDOWN, path.front());
        for (const POINT& pt : path) {
            cost.moves.push_back(Event(WM_MOUSEMOVE, pt));
            m_allMoves.push_back(cost.moves.back());
        }
        cost.commit = Event(WM_LBUTTONUP, path.back());
        return cost;
    }

    // Rectangles of the window shapes: all tiles together, and the tile
    // that holds the most (what one blit or shape change has to handle);
    // then how many tiles have a window.
    void PrintRectangles()
    {
        int total = 0;
        int most = 0;
        int windows = 0;
        for (const auto& tile : Canvas().Tiles()) {
            if (!tile->Window())
                continue;
            CRgn shape;
            shape.CreateRectRgn(0, 0, 0, 0);
            tile->Window()->GetWindowRgn(shape);
            const int count = RegionRectangles(shape);
            total += count;
            most = std::max(most, count);
            ++windows;
        }
        std::printf(" %12d %12d %8d\n", total, most, windows);
        std::fflush(stdout);
    }

    void Clear()
    {
        Canvas().ClearAll();
        PumpMessages();
    }

    double SlowestRouterCall() const { return m_fSlowestRouterCall; }
    // Every move timed since ForgetSlowest, in the order they came.
    const std::vector<double>& AllMoves() const { return m_allMoves; }
    void ForgetSlowest()
    {
        m_fSlowestRouterCall = 0;
        m_allMoves.clear();
    }

private:
    static LARGE_INTEGER Now()
    {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        return now;
    }
    double Milliseconds(LARGE_INTEGER start, LARGE_INTEGER end) const
    {
        return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
               static_cast<double>(m_frequency.QuadPart);
    }

    MarkerApp m_app;
    LARGE_INTEGER m_frequency;
    double m_fSlowestRouterCall = 0;
    std::vector<double> m_allMoves;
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

// One frame at 60 Hz.
constexpr double kFrameMilliseconds = 1000.0 / 60;

struct Figures {
    double move;
    double commit;
};

// One stroke of 10 000 moves; the medians of the 20 moves that end at
// move 100, 1 000 and 10 000.
std::vector<double> FreehandStroke(Bench& bench)
{
    constexpr int kMeasuredMoves = 20;
    std::printf(
        "One freehand stroke of 10 000 moves (highlighter, width 10) on an empty canvas,\n"
        "every move painted; medians of the %d moves that end at the count\n",
        kMeasuredMoves);
    std::printf("%8s %12s\n", "move", "move");
    bench.Clear();
    const Bench::StrokeCost cost = bench.Stroke(Scribble(10000));
    std::vector<double> medians;
    for (int at : {100, 1000, 10000}) {
        medians.push_back(
            Median(std::vector<double>(cost.moves.begin() + at - kMeasuredMoves, cost.moves.begin() + at)));
        std::printf("%8d %12.3f\n", at, medians.back());
    }
    std::printf(
        "commit of the whole stroke %.3f ms; rectangles in all tiles and in the fullest,\n"
        "tile windows:                  ",
        cost.commit);
    bench.PrintRectangles();
    return medians;
}

std::vector<Figures> CommittedStrokes(Bench& bench)
{
    constexpr int kMeasuredStrokes = 20;
    std::printf(
        "\nShort strokes (20 moves, highlighter, width 10) scattered over the screen,\n"
        "every move painted; medians over the last %d strokes that reach the count\n"
        "(for 1: the first stroke on a cleared canvas, %d times)\n",
        kMeasuredStrokes, kMeasuredStrokes);
    std::printf("%8s %12s %12s %12s %12s %8s\n", "strokes", "move", "commit", "rectangles", "in one tile",
                "windows");
    std::vector<Figures> figures;
    {
        std::vector<double> moves;
        std::vector<double> commits;
        for (int round = 0; round < kMeasuredStrokes; ++round) {
            bench.Clear();
            const Bench::StrokeCost cost = bench.Stroke(ShortMark(0));
            moves.push_back(Median(cost.moves));
            commits.push_back(cost.commit);
        }
        figures.push_back({Median(moves), Median(commits)});
        std::printf("%8d %12.3f %12.3f", 1, figures.back().move, figures.back().commit);
        bench.PrintRectangles();
    }
    int committed = 1;
    for (int target : {100, 1000}) {
        std::vector<double> moves;
        std::vector<double> commits;
        for (; committed < target; ++committed) {
            const Bench::StrokeCost cost = bench.Stroke(ShortMark(static_cast<unsigned>(committed)));
            if (committed >= target - kMeasuredStrokes) {
                moves.push_back(Median(cost.moves));
                commits.push_back(cost.commit);
            }
        }
        figures.push_back({Median(moves), Median(commits)});
        std::printf("%8d %12.3f %12.3f", committed, figures.back().move, figures.back().commit);
        bench.PrintRectangles();
    }
    return figures;
}

// What one ink's run gives for the summary.
struct InkFigures {
    std::vector<double> freehand;
    std::vector<Figures> committed;
    double slowestMove;
    double slowestRouterCall;
    double moveAtPerMille999;  // the 99.9th percentile of all moves
    double movesOverFrame;     // moves slower than one frame at 60 Hz
    double moves;
};

InkFigures MeasureInk(Bench& bench, bool smooth)
{
    std::printf("\n=== %s ink ===\n\n", smooth ? "Smooth" : "Crisp");
    bench.Canvas().SetSmoothInk(smooth);
    bench.ForgetSlowest();
    InkFigures figures;
    figures.freehand = FreehandStroke(bench);
    figures.committed = CommittedStrokes(bench);
    figures.slowestRouterCall = bench.SlowestRouterCall();
    std::vector<double> moves = bench.AllMoves();
    std::sort(moves.begin(), moves.end());
    figures.moves = static_cast<double>(moves.size());
    figures.slowestMove = moves.empty() ? 0 : moves.back();
    figures.moveAtPerMille999 = moves.empty() ? 0 : moves[moves.size() * 999 / 1000];
    figures.movesOverFrame =
        static_cast<double>(moves.end() - std::upper_bound(moves.begin(), moves.end(), kFrameMilliseconds));
    return figures;
}

void PrintSummary(const InkFigures& crisp, const InkFigures& smooth)
{
    auto row = [&](const char* name, double (*of)(const InkFigures&)) {
        std::printf("  %-52s %8.3f %8.3f\n", name, of(crisp), of(smooth));
    };
    auto count = [&](const char* name, double (*of)(const InkFigures&)) {
        std::printf("  %-52s %8.0f %8.0f\n", name, of(crisp), of(smooth));
    };
    std::printf("\nSummary (ratios at most 1.5 when the cost does not grow)   crisp   smooth\n");
    row("move at 1 000 strokes / move at 1 stroke",
        [](const InkFigures& f) { return f.committed[2].move / f.committed[0].move; });
    row("commit at 1 000 strokes / commit at 1 stroke",
        [](const InkFigures& f) { return f.committed[2].commit / f.committed[0].commit; });
    row("move at freehand move 10 000 / at move 100",
        [](const InkFigures& f) { return f.freehand[2] / f.freehand[0]; });
    row("median move, 1 stroke (ms)", [](const InkFigures& f) { return f.committed[0].move; });
    row("median move, 1 000 strokes (ms)", [](const InkFigures& f) { return f.committed[2].move; });
    row("median move, freehand move 10 000 (ms)", [](const InkFigures& f) { return f.freehand[2]; });
    row("median commit, 1 000 strokes (ms)", [](const InkFigures& f) { return f.committed[2].commit; });
    row("slowest single move, router call to paint (ms)", [](const InkFigures& f) { return f.slowestMove; });
    row("slowest router call, the hook's own work (ms)",
        [](const InkFigures& f) { return f.slowestRouterCall; });
    row("99.9th percentile of all moves (ms)", [](const InkFigures& f) { return f.moveAtPerMille999; });
    count("moves slower than one frame (16.7 ms)", [](const InkFigures& f) { return f.movesOverFrame; });
    count("moves timed", [](const InkFigures& f) { return f.moves; });
}

// Median and slowest of a series of moves.
struct MoveFigures {
    double median;
    double slowest;
};

MoveFigures Moves(Bench& bench, const std::vector<POINT>& path)
{
    std::vector<double> times;
    for (const POINT& pt : path)
        times.push_back(bench.Event(WM_MOUSEMOVE, pt));
    return {Median(times), *std::max_element(times.begin(), times.end())};
}

// Waits for a view's animation to end, its frames painted.
void LetAnimationsEnd()
{
    const ULONGLONG end = ::GetTickCount64() + 300;
    while (::GetTickCount64() < end) {
        PumpMessages();
        ::Sleep(5);
    }
}

// The zoom open at 4x in the middle of the screen, the pointer wandering
// over all of it: every move pans the whole picture.
MoveFigures ZoomPan(Bench& bench)
{
    ::SetCursorPos(640, 400);
    bench.App().ShowZoom(true);
    for (int step = 0; step < 3; ++step)
        bench.App().RouteMouseEvent(WM_MOUSEWHEEL, POINT{640, 400}, static_cast<DWORD>(WHEEL_DELTA) << 16);
    LetAnimationsEnd();
    const MoveFigures figures = Moves(bench, Scribble(2000));
    bench.App().ShowZoom(false);
    PumpMessages();
    return figures;
}

// The spotlight on, the pointer wandering over the screen.
MoveFigures SpotlightMove(Bench& bench)
{
    bench.App().ShowSpotlight(true);
    PumpMessages();
    const MoveFigures figures = Moves(bench, Scribble(2000));
    bench.App().ShowSpotlight(false);
    PumpMessages();
    return figures;
}

void PrintViews(Bench& bench)
{
    std::printf("\nViews over the drawing (2 000 moves, each painted)      median  slowest\n");
    const MoveFigures zoom = ZoomPan(bench);
    std::printf("  %-52s %8.3f %8.3f\n", "zoom: pan move at 4x (ms)", zoom.median, zoom.slowest);
    const MoveFigures spotlight = SpotlightMove(bench);
    std::printf("  %-52s %8.3f %8.3f\n", "spotlight: move (ms)", spotlight.median, spotlight.slowest);
}

}  // namespace

// "--no-history" measures without the undo history, for comparison.
int main(int argc, char** argv)
{
    const bool history = !(argc > 1 && std::string(argv[1]) == "--no-history");
    Bench bench;
    bench.Canvas().KeepHistory(history);
    std::printf("Screen %dx%d; undo history %s; times in milliseconds (medians).\n",
                ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), history ? "on" : "off");
    const InkFigures crisp = MeasureInk(bench, false);
    const InkFigures smooth = MeasureInk(bench, true);
    PrintSummary(crisp, smooth);
    PrintViews(bench);
    return 0;
}
