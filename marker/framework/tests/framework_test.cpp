// The framework layer against real windows: dialogs from templates, message
// map dispatch, style changes, window shapes and handle ownership.
#include "framework/afxwin.h"
#include "res/resource.h"
#include "tests/regiontesting.h"

#include <gtest/gtest.h>

namespace {

// Counts the framework's calls so that the tests can check them. The dialogs derived from it below
// declare no message map, so their messages still go through this one.
class CountingDialog : public CDialog {
public:
    CountingDialog() : CDialog(IDD_CURSOR_WINDOW) {}
    int m_nPaints = 0;
    int m_nInits = 0;
    int m_nTimers = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ++m_nInits;
        return TRUE;
    }

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        ++m_nPaints;
    }
    // Takes the erase message for itself; its TRUE travels back through the map entry to
    // SendMessage.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnTimer(UINT_PTR id)
    {
        // A timer keeps firing until it is killed, so it is stopped at the first tick and the
        // count stays at 1. The 42 is the result the modal test waits for.
        ++m_nTimers;
        ::KillTimer(m_hWnd, id);
        EndDialog(42);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingDialog, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(Dialog, CreateRunsInitDialogAndPaintsThroughTheMessageMap)
{
    CountingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CURSOR_WINDOW));
    EXPECT_EQ(1, dialog.m_nInits);
    EXPECT_EQ(&dialog, CWnd::FromHandlePermanent(dialog.GetSafeHwnd()));
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    // UpdateWindow sends WM_PAINT straight to the window, so no message loop is needed. The system
    // may ask for further paints, hence "at least one" below.
    dialog.UpdateWindow();
    EXPECT_GE(dialog.m_nPaints, 1);
    EXPECT_EQ(TRUE, dialog.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(::GetDC(nullptr))));
}

TEST(Dialog, DoModalReturnsTheEndDialogResultAndDestroysTheWindow)
{
    class TimerDialog : public CountingDialog {
    public:
        BOOL OnInitDialog() override
        {
            CountingDialog::OnInitDialog();
            ::SetTimer(m_hWnd, 1, 10, nullptr);
            return TRUE;
        }
    } modal;
    EXPECT_EQ(42, modal.DoModal());
    EXPECT_EQ(1, modal.m_nTimers);
    // After the modal run the object must have let go of the handle too, not just closed the
    // window.
    EXPECT_EQ(nullptr, modal.GetSafeHwnd());
}

TEST(Dialog, EndDialogFromInitDialogEndsTheModalRunBeforeItsLoop)
{
    class EndingDialog : public CountingDialog {
    public:
        BOOL OnInitDialog() override
        {
            CountingDialog::OnInitDialog();
            // This runs while the window is still being set up. The result 7 must survive until
            // DoModal returns; a loop that ran anyway would end with 42 from the timer after half
            // a second.
            EndDialog(7);
            // Should the loop run anyway, the timer ends it with another
            // result, so the test fails instead of hanging.
            ::SetTimer(m_hWnd, 1, 500, nullptr);
            return TRUE;
        }
    } modal;
    EXPECT_EQ(7, modal.DoModal());
    EXPECT_EQ(0, modal.m_nTimers);
    EXPECT_EQ(nullptr, modal.GetSafeHwnd());
}

TEST(Dialog, CancelCommandEndsTheModalLoop)
{
    class CancelDialog : public CDialog {
    public:
        CancelDialog() : CDialog(IDD_CURSOR_WINDOW) {}
        BOOL OnInitDialog() override
        {
            // Posted, not sent, so the command waits in the queue until the modal loop fetches it.
            // The class has no handler of its own, so the base class has to end the dialog.
            PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
            return TRUE;
        }
    } dialog;
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
}

TEST(Wnd, ModifyStyleChangesOnlyTheNamedBits)
{
    CountingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CURSOR_WINDOW));
    // Without a caption to begin with, the check that it was removed would prove nothing.
    ASSERT_TRUE(dialog.GetStyle() & WS_CAPTION);
    dialog.ModifyStyle(WS_CAPTION | WS_THICKFRAME, WS_DISABLED, SWP_FRAMECHANGED);
    dialog.ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED);
    EXPECT_EQ(0u, dialog.GetStyle() & (WS_CAPTION | WS_THICKFRAME));
    // WS_POPUP is in neither the remove nor the add argument, so it must come through unchanged.
    EXPECT_TRUE(dialog.GetStyle() & WS_POPUP);
    EXPECT_TRUE(dialog.GetStyle() & WS_DISABLED);
    EXPECT_EQ(0u, dialog.GetExStyle() & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME));
    EXPECT_TRUE(dialog.GetExStyle() & WS_EX_TOOLWINDOW);
}

TEST(Wnd, WindowShapeIsTheRegionHandedOver)
{
    CountingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CURSOR_WINDOW));
    dialog.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    CRgn shape;
    shape.CreateEllipticRgn(10, 10, 60, 40);
    // A second, equal region is needed for the comparison, because SetWindowRgn makes the system
    // the owner of the first. Detach keeps `shape` from deleting it as well.
    CRgn expected;
    expected.CreateEllipticRgn(10, 10, 60, 40);
    dialog.SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
    CRgn readBack;
    // GetWindowRgn copies into a region that already exists, so an empty one is made first. The
    // result is COMPLEXREGION because an ellipse takes more than one rectangle.
    readBack.CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(COMPLEXREGION, dialog.GetWindowRgn(readBack));
    EXPECT_TRUE(SamePixels(expected, readBack)) << DescribeRegion(readBack);
}

TEST(Wnd, DestroyingTheObjectDestroysTheWindow)
{
    // Kept outside the block so that the handle can still be checked once its dialog is gone.
    HWND hWnd;
    {
        CountingDialog dialog;
        ASSERT_TRUE(dialog.Create(IDD_CURSOR_WINDOW));
        hWnd = dialog.GetSafeHwnd();
        EXPECT_TRUE(::IsWindow(hWnd));
    }
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST(GdiObject, DeletesItsHandleAndHandsItOverOnDetach)
{
    HGDIOBJ deleted;
    {
        CRgn rgn;
        rgn.CreateRectRgn(0, 0, 5, 5);
        deleted = rgn.GetSafeHandle();
        EXPECT_EQ(OBJ_REGION, ::GetObjectType(deleted));
    }
    // GetObjectType returns 0 for a handle that is no longer valid, which shows that the wrapper
    // deleted it.
    EXPECT_EQ(0u, ::GetObjectType(deleted));

    HGDIOBJ handedOver;
    {
        CBrush brush(RGB(1, 2, 3));
        handedOver = brush.Detach();
    }
    // The brush outlives its wrapper after Detach, so the test has to delete it itself.
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), ::GetObjectType(handedOver));
    ::DeleteObject(handedOver);

    CRgn first;
    first.CreateRectRgn(0, 0, 5, 5);
    HGDIOBJ moved = first.GetSafeHandle();
    CRgn second(std::move(first));
    EXPECT_EQ(nullptr, first.GetSafeHandle());
    EXPECT_EQ(moved, second.GetSafeHandle());
}

TEST(DC, MemoryContextDrawsIntoItsBitmap)
{
    CClientDC screen(nullptr);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 20, 10));
    HGDIOBJ previous = memory.SelectObject(&bitmap);
    memory.FillSolidRect(RECT{0, 0, 20, 10}, RGB(10, 20, 30));
    CRgn rgn;
    // The right and bottom edges are exclusive: the region covers pixels 5 to 9 both ways, so (9,
    // 9) is red while (4, 4) and (10, 9) keep the background.
    rgn.CreateRectRgn(5, 5, 10, 10);
    CBrush brush(RGB(200, 0, 0));
    memory.FillRgn(&rgn, &brush);
    EXPECT_EQ(RGB(10, 20, 30), memory.GetPixel(4, 4));
    EXPECT_EQ(RGB(200, 0, 0), memory.GetPixel(5, 5));
    EXPECT_EQ(RGB(200, 0, 0), memory.GetPixel(9, 9));
    EXPECT_EQ(RGB(10, 20, 30), memory.GetPixel(10, 9));
    // `bitmap` is declared after `memory` and so is destroyed before it; it must be out of the DC
    // by then to be deleted.
    memory.SelectObject(previous);
}

}  // namespace
