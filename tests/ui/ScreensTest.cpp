// The puzzle dialog on a desktop of three screens side by side (the offscreen platform's
// screens from screens.json): the picture fit keeps the window inside the screen it is
// on, and on a screen too small for it, keeps its top-left corner inside.

#include "tests/ui/PuzzleDialogFixture.h"

#include <gtest/gtest.h>

namespace mosaiq_test {
namespace {

// The screens of screens.json, each its own work area (no panels offscreen).
const CRect kPrimary(0, 0, 1280, 1024);
const CRect kSecond(1280, 0, 2304, 768);
const CRect kSmall(2304, 0, 2944, 480);

bool Inside(const CRect& inner, const CRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Text(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Moves the window to `at`, then lets the largest picture (row 1) fit it.
CRect FitTheLargestPictureAt(CPuzzleDlg& dlg, CPoint at) {
    CRect before;
    dlg.GetWindowRect(&before);
    dlg.MoveWindow(at.x, at.y, before.Width(), before.Height(), TRUE);
    afxtest::PumpUntil([&] {
        CRect now;
        dlg.GetWindowRect(&now);
        return now.TopLeft() == at;
    });
    EXPECT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 1));
    CRect after;
    dlg.GetWindowRect(&after);
    return after;
}

TEST_F(PuzzleDialogTest, ThePictureFitKeepsTheWindowOnTheScreenItIsOn) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        // Near the second screen's right edge: the larger window moves left, not back to
        // the primary screen.
        const CRect onSecond = FitTheLargestPictureAt(dlg, CPoint(kSecond.right - 300, 100));
        EXPECT_TRUE(Inside(onSecond, kSecond)) << Text(onSecond);
        CRect work;
        ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
        EXPECT_EQ(work, kSecond);
        // On the primary screen, the primary screen's area.
        const CRect onPrimary = FitTheLargestPictureAt(dlg, CPoint(100, 100));
        EXPECT_TRUE(Inside(onPrimary, kPrimary)) << Text(onPrimary);
    });
}

TEST_F(PuzzleDialogTest, OnAScreenTooSmallTheWindowKeepsItsTopLeftInside) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        const CRect onSmall = FitTheLargestPictureAt(dlg, CPoint(kSmall.left + 50, 40));
        ASSERT_GT(onSmall.Height(), kSmall.Height()); // the window cannot fit
        EXPECT_EQ(onSmall.top, kSmall.top) << Text(onSmall);
        EXPECT_GE(onSmall.left, kSmall.left) << Text(onSmall);
        EXPECT_LE(onSmall.right, kSmall.right) << Text(onSmall);
    });
}

} // namespace
} // namespace mosaiq_test
