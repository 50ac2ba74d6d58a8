// A real dialog with shaded buttons of the toolbar's three sizes, set up
// the way the toolbar sets up its own, plus what the button tests need to
// drive it with real input and to predict its pixels.
#pragma once

#include "framework/afxwin.h"
#include "widgets/shadebutton.h"
#include "widgets/tests/buttontest_ids.h"

#include <functional>
#include <vector>

class ButtonTestDialog : public CDialog {
public:
    // Where the dialog's top-left corner goes on the screen.
    static constexpr POINT kOrigin{100, 100};
    // Far from the dialog, on the empty desktop.
    static constexpr POINT kFarAway{900, 600};
    // How long the pointer rests on a button before its tip shows: longer
    // than any test waits, so that no tip covers a button being read.
    static constexpr int kTipDelayMs = 60000;

    ButtonTestDialog();
    // Creates, shows and paints the dialog.
    void Open();

    ShadeButton& Button(UINT id);
    // The button's rectangle on the screen, and its centre.
    RECT ScreenRectOf(UINT id) const;
    POINT CentreOf(UINT id) const;
    // A spot of the dialog that is no button, on the screen.
    POINT EmptySpot() const;

    // Handles every pending message as the modal loop does.
    void Pump();
    // Pumps until `done` is true (or about three seconds have passed);
    // returns `done`'s last answer.
    bool PumpUntil(const std::function<bool()>& done);
    // Pumps for a while: for input that must not change anything.
    void PumpFor(int milliseconds);

    struct Click {
        UINT id;
        bool checkedAtCommand;  // the button's GetCheck() when the command ran
    };
    std::vector<Click> m_clicks;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Each button gets this 16 x 16 picture; false for the real pictures
    // of the toolbar instead.
    virtual bool UseTestImage() const { return true; }

    void OnTool() { Record(IDC_TEST_TOOL); }
    void OnTool2() { Record(IDC_TEST_TOOL_2); }
    void OnClear() { Record(IDC_TEST_CLEAR); }
    void OnClose() { Record(IDC_TEST_CLOSE); }
    void OnDefault() { Record(IDC_TEST_DEFAULT); }
    DECLARE_MESSAGE_MAP()

private:
    void Record(UINT id);
    void SetupButton(ShadeButton& button, UINT bitmapId, LPCSTR tooltip);

    ShadeButton m_btnTool;
    ShadeButton m_btnTool2;
    ShadeButton m_btnClear;
    ShadeButton m_btnClose;
    ShadeButton m_btnDefault;
};

constexpr COLORREF kMagenta = 0x00FF00FF;
// The Clear button's tip: longer than one 400-pixel line.
constexpr const char* kLongTip =
    "Clear: removes every stroke from the screen at once; the current tool, the colour and "
    "the width stay as they are";

// The test picture: magenta, with a black 4 x 4 block at (2, 2) and a red
// 4 x 4 block at (10, 10).
HBITMAP MakeTestImage();
COLORREF TestImagePixel(int x, int y);

// The colour a face shows at (x, y).
COLORREF FaceColour(const PaletteImage& face, int x, int y);
