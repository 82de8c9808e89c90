// The puzzle dialog as a native Wayland window under a real compositor (run-under-weston.sh
// starts a headless weston for it): a maximize or fullscreen request, as the title bar's
// button makes one, leaves it running at its own size, so does a minimize request, and a
// picture that makes it grow leaves it shown at the size that picture needs.

#include "tests/ui/PuzzleDialogFixture.h"

#include <gtest/gtest.h>

namespace mosaiq_test {
namespace {

struct ClientSize {
    int width = 0;
    int height = 0;
    bool operator==(const ClientSize&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ClientSize& size) {
    return out << size.width << " x " << size.height;
}

ClientSize ClientOf(CWnd& wnd) {
    CRect rc;
    wnd.GetClientRect(&rc);
    return {rc.Width(), rc.Height()};
}

// Fixed at `size`, shown, in the normal state.
bool AtItsSize(CWnd& wnd, const ClientSize& size) {
    const HWND hwnd = wnd.GetSafeHwnd();
    const afxtest::Size fixed = afxtest::FixedClientSize(hwnd);
    return afxtest::GetWindowState(hwnd) == afxtest::WindowState::Normal && ClientOf(wnd) == size &&
           ClientSize{fixed.width, fixed.height} == size && afxtest::IsExposed(hwnd);
}

// The requested state is configured by the compositor (the window takes its size), then
// undone: the window ends up where it began.
void ExpectRequestUndone(CPuzzleDlg& dlg, afxtest::WindowState state) {
    const ClientSize before = ClientOf(dlg);
    ASSERT_TRUE(afxtest::RequestWindowState(dlg.GetSafeHwnd(), state));
    EXPECT_TRUE(afxtest::PumpUntil([&] {
        const ClientSize now = ClientOf(dlg);
        return now.width > before.width && now.height > before.height;
    })) << "the compositor never configured the state";
    EXPECT_TRUE(afxtest::PumpUntil([&] { return AtItsSize(dlg, before); }))
        << "now " << ClientOf(dlg) << ", was " << before;
}

TEST_F(PuzzleDialogTest, MaximizeAndFullScreenRequestsLeaveTheWindowAtItsSize) {
    RunDialog([&](CPuzzleDlg& dlg) {
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        ASSERT_TRUE(afxtest::PumpUntil([&] { return afxtest::IsExposed(dlg.GetSafeHwnd()); }));
        const ClientSize opened = ClientOf(dlg);
        for (afxtest::WindowState state :
             {afxtest::WindowState::Maximized, afxtest::WindowState::FullScreen,
              afxtest::WindowState::Maximized}) {
            ExpectRequestUndone(dlg, state);
        }
        EXPECT_EQ(ClientOf(dlg), opened);
        // The solve goes on meanwhile and ends in the whole picture. A late configure of
        // the compositor's may still be on its way on a busy machine: the window settles
        // at its size again.
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectWholePicture(dlg);
        EXPECT_TRUE(afxtest::PumpUntil([&] { return AtItsSize(dlg, opened); }))
            << "now " << ClientOf(dlg) << ", was " << opened;
    });
}

// Minimize goes to the compositor (weston offers no way back, so nothing is restored
// here): the dialog goes on solving behind it and closes as usual.
TEST_F(PuzzleDialogTest, AMinimizeRequestLeavesTheDialogRunning) {
    RunDialog([&](CPuzzleDlg& dlg) {
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        ASSERT_TRUE(afxtest::PumpUntil([&] { return afxtest::IsExposed(dlg.GetSafeHwnd()); }));
        const ClientSize opened = ClientOf(dlg);
        // The toolkit does not report a Wayland window as minimised (the protocol has no
        // such state), so what SetMinimized gives back says nothing here.
        afxtest::SetMinimized(dlg.GetSafeHwnd(), true);
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectWholePicture(dlg);
        const afxtest::Size fixed = afxtest::FixedClientSize(dlg.GetSafeHwnd());
        EXPECT_EQ((ClientSize{fixed.width, fixed.height}), opened);
        EXPECT_EQ(ClientOf(dlg), opened);
        // A wider picture while minimised: the window takes its size where it is (mapping
        // it anew would show it again). Auto-Run off first (its wait stays armed), so that the list
        // can be used.
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
        ASSERT_TRUE(WaitForControls(dlg, ManualState(true)));
        ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 1));
        const afxtest::Size wider = afxtest::FixedClientSize(dlg.GetSafeHwnd());
        EXPECT_GT(wider.width, opened.width);
        EXPECT_TRUE(afxtest::PumpUntil([&] {
            return ClientOf(dlg) == ClientSize{wider.width, wider.height};
        }));
    });
}

TEST_F(PuzzleDialogTest, APictureThatGrowsTheWindowLeavesItShownAtItsNewSize) {
    RunDialog([&](CPuzzleDlg& dlg) {
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        StopOpeningSolve(dlg, m_gate);
        const ClientSize first = ClientOf(dlg);
        // Full Team is wider than VX Box: the window is mapped anew at its new size.
        ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 1));
        const afxtest::Size fixed = afxtest::FixedClientSize(dlg.GetSafeHwnd());
        const ClientSize second{fixed.width, fixed.height};
        EXPECT_GT(second.width, first.width);
        EXPECT_TRUE(afxtest::PumpUntil([&] { return AtItsSize(dlg, second); }))
            << "now " << ClientOf(dlg) << ", asked for " << second;
        // A maximize request on the window as it is now is undone too.
        ExpectRequestUndone(dlg, afxtest::WindowState::Maximized);
        // Back to the first picture: the window shrinks in place.
        ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 0));
        EXPECT_TRUE(afxtest::PumpUntil([&] { return AtItsSize(dlg, first); }))
            << "now " << ClientOf(dlg) << ", was " << first;
    });
}

} // namespace
} // namespace mosaiq_test
