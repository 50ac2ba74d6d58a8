/*
 * Builds the application's windows for each test and drives strokes straight on the canvas,
 * pumping messages after each step so that its paints happen before the next.
 */
#include "tests/markerfixture.h"

#include "res/toolbar/toolbar_ids.h"

void MarkerFixture::SetUp()
{
    m_app = std::make_unique<MarkerApp>(Calls());
    m_app->m_pMainWnd = &m_app->m_dlgToolbar;
    m_app->CreateWindows();
    m_app->m_dlgToolbar.Create(IDD_TOOLBAR);
    PumpMessages();
}

void MarkerFixture::TearDown()
{
    // The application goes first; the pump then clears messages its destruction left in the queue.
    m_app.reset();
    PumpMessages();
}

void MarkerFixture::PumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

CRgn MarkerFixture::WindowShape() { return Canvas().CopyVisibleShape(); }

void MarkerFixture::Stroke(POINT from, POINT to)
{
    Canvas().BeginStroke(from);
    PumpMessages();
    // Stops halfway, so that even a straight stroke has an intermediate paint.
    Canvas().DragStroke(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    PumpMessages();
    Canvas().DragStroke(to);
    PumpMessages();
    Canvas().EndStroke(to, true);
    PumpMessages();
}
