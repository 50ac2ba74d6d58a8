// Pictures made larger for a higher display scale without blurring: every
// pixel of the result is one pixel of the original (nearest neighbour), so
// edges stay sharp and a transparent colour stays exactly that colour.
#pragma once

#include "framework/gdiobjects.h"

#include <windows.h>

// A new bitmap of width x height (compatible with the screen) showing
// `source` stretched.
CBitmap ScaleBitmapKeepingEdges(HBITMAP source, int width, int height);

// A new cursor of size x size pixels made from `source`, its hot spot moved
// with it; nullptr when `source` cannot be read. The caller destroys it
// (DestroyCursor).
HCURSOR ScaleCursorKeepingEdges(HCURSOR source, int size);
