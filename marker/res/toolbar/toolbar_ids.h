// Resource and control numbers of the toolbar dialog, its icon and its
// button bitmaps. Shared by the resource script and the toolbar code.
#pragma once

#define IDD_TOOLBAR 102

#define IDI_LUMBRA 128

#define IDB_SCISSORS 129
#define IDB_MOVE 130
#define IDB_ARROW 131
#define IDB_HIGHLIGHTER 132
#define IDB_ERASER 136
#define IDB_FILLED_RECTANGLE 138
#define IDB_RECTANGLE 140
#define IDB_ELLIPSE 141
#define IDB_FILLED_ELLIPSE 142
#define IDB_LINE 145
#define IDB_CLOSE 149
#define IDB_MINIMIZE 150
#define IDB_ARROW_TOOL 154
#define IDB_TEXT_TOOL 155
#define IDB_VANISHING_INK 156

#define IDC_RELEASE 1000
#define IDC_HIGHLIGHTER 1001
#define IDC_FILLED_RECTANGLE 1002
#define IDC_CLEAR 1003
#define IDC_ERASER 1004
#define IDC_PICKER_FRAME 1006
#define IDC_LINE 1012
#define IDC_RECTANGLE 1014
#define IDC_ELLIPSE 1015
#define IDC_FILLED_ELLIPSE 1016
#define IDC_MINIMIZE 1018
#define IDC_ARROW_TOOL 1019
#define IDC_TEXT_TOOL 1020
#define IDC_VANISHING_INK 1021
#define IDC_GRIP_LINE_3 1022
#define IDC_GRIP_LINE_1 1023
#define IDC_GRIP_LINE_2 1024
