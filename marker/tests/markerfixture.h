// The marker without its hook and without a message loop of its own: the
// application object with the canvas over the desktop, the hidden cursor
// window and the toolbar (modeless), so that a test drives the canvas and
// the router directly and lets the paints happen with PumpMessages.
#pragma once

#include "app/markerapp.h"
#include "framework/afxwin.h"

#include <gtest/gtest.h>

#include <memory>

class MarkerFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    OverlayCanvas& Canvas() { return m_app->m_dlgCanvas; }
    ToolbarDialog& Toolbar() { return m_app->m_dlgToolbar; }
    CursorWindow& Cursor() { return m_app->m_wndCursor; }

    // Handles every pending message, paints included.
    static void PumpMessages();
    // What shows of the canvas: its tiles' window shapes, in screen
    // coordinates.
    CRgn WindowShape();
    // A drag of the current tool from `from` through `to`, committed,
    // with the paints of every step.
    void Stroke(POINT from, POINT to);

    std::unique_ptr<MarkerApp> m_app;
};

constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kKey = OverlayCanvas::KeyColor;
