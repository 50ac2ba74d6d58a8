// The test dialog that carries one button of each kind the toolbar has.
#pragma once

#define IDD_BUTTON_TEST 9300
#define IDC_TEST_TOOL 9301     // auto check box, push-like, tab stop (a tool button)
#define IDC_TEST_TOOL_2 9302   // the same, a second tool
#define IDC_TEST_CLEAR 9303    // push button (Clear)
#define IDC_TEST_CLOSE 9304    // push button (close)
#define IDC_TEST_DEFAULT 9305  // default push button
