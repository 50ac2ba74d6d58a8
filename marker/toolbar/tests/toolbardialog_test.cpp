// The toolbar's window set up inside the test program (no hook, no modal
// loop): what its pickers hand to the canvas, also for a window created
// again by the same object.
#include "res/toolbar/toolbar_ids.h"
#include "tests/markerfixture.h"

#include <gtest/gtest.h>

namespace {

class ToolbarDialogTest : public MarkerFixture {
protected:
    // A press on the toolbar's client point, as the window receives it.
    void PressClient(POINT pt)
    {
        Toolbar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        Toolbar().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        PumpMessages();
    }

    // The colour a filled rectangle drawn now leaves in the canvas's image.
    COLORREF ColourOfTheNextStroke()
    {
        Canvas().SelectTool(ToolFilledRectangle);
        Stroke({100, 100}, {140, 140});
        return ::GetPixel(Canvas().GetCommittedImage(), 120, 120);
    }
};

TEST_F(ToolbarDialogTest, PickersStayInPlaceWhenTheWindowIsCreatedAgain)
{
    for (int creation = 1; creation <= 2; ++creation) {
        PressClient({76 + 14 * 2 + 6, 42 + 6});  // red, second row
        EXPECT_EQ(kRed, ColourOfTheNextStroke()) << "creation " << creation;
        PressClient({76 + 6, 28 + 6});  // black, first cell
        EXPECT_EQ(0x00000000u, ColourOfTheNextStroke()) << "creation " << creation;
        Toolbar().DestroyWindow();
        PumpMessages();
        ASSERT_TRUE(Toolbar().Create(IDD_TOOLBAR));
        PumpMessages();
    }
}

}  // namespace
