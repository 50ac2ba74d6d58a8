// Resource numbers of the canvas, the cursor window and the tool cursors.
// The toolbar's own numbers are in toolbar/toolbar_ids.h.
#pragma once

#define IDD_OVERLAY_CANVAS 147
#define IDD_CURSOR_WINDOW 148
#define IDD_TEXT_BOX 157
#define IDD_INK_TILE 158

#define IDCUR_HIGHLIGHTER 133
#define IDCUR_ERASER 135
#define IDCUR_FILLED_RECTANGLE 137
#define IDCUR_RECTANGLE 139
#define IDCUR_ELLIPSE 143
#define IDCUR_FILLED_ELLIPSE 144
#define IDCUR_LINE 146
#define IDCUR_ARROW 151
#define IDCUR_TEXT 152
#define IDCUR_VANISHING 153
