// The puzzle dialog as a native Wayland window under a real compositor (run-under-weston.sh
// starts a headless weston for it): a maximize or fullscreen request, as the title bar's
// button makes one, leaves it running at its own size, so does a minimize request, and a
// picture that makes it grow leaves it shown at the size that picture needs.

#include "tests/ui/PuzzleDialogFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <optional>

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

// A compositor too busy to run for a while, as on a loaded machine: stopped.
struct BusyCompositor {
    pid_t pid = 0;
    std::chrono::milliseconds duration{};
};

// The test's own compositor (run-under-weston.sh starts one), which it may stop for a
// while; none when the compositor is shared with other clients.
std::optional<BusyCompositor> OwnCompositorBusyFor(std::chrono::milliseconds duration) {
    const char* pid = std::getenv("MOSAIQ_TEST_COMPOSITOR_PID");
    if (pid == nullptr || std::atoi(pid) <= 0) {
        return std::nullopt;
    }
    return BusyCompositor{static_cast<pid_t>(std::atoi(pid)), duration};
}

// The requested state is configured by the compositor (the window takes its size), then
// undone: the window ends up where it began. With `busy`, the compositor stops running
// just after the window has sent a frame and before the request, and runs again only
// after the program has gone on for that long: the answer and the frame's callback come
// late.
void ExpectRequestUndone(CPuzzleDlg& dlg, afxtest::WindowState state,
                         std::optional<BusyCompositor> busy = std::nullopt) {
    const ClientSize before = ClientOf(dlg);
    if (busy) {
        dlg.InvalidateRect(nullptr, FALSE);
        dlg.UpdateWindow();
        ASSERT_EQ(kill(busy->pid, SIGSTOP), 0);
        const bool requested = afxtest::RequestWindowState(dlg.GetSafeHwnd(), state);
        afxtest::PumpUntil([] { return false; }, busy->duration);
        ASSERT_EQ(kill(busy->pid, SIGCONT), 0);
        ASSERT_TRUE(requested);
    } else {
        ASSERT_TRUE(afxtest::RequestWindowState(dlg.GetSafeHwnd(), state));
    }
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

// However long the compositor takes to answer, and however late the frames the window has
// sent come back, the window takes the state and gets its size back.
TEST_F(PuzzleDialogTest, RequestsAnsweredLateLeaveTheWindowAtItsSize) {
    const auto busy = OwnCompositorBusyFor(std::chrono::seconds(3));
    if (!busy) {
        GTEST_SKIP() << "the compositor is shared with other clients: it is not stopped";
    }
    RunDialog([&](CPuzzleDlg& dlg) {
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        ASSERT_TRUE(afxtest::PumpUntil([&] { return afxtest::IsExposed(dlg.GetSafeHwnd()); }));
        const ClientSize opened = ClientOf(dlg);
        for (afxtest::WindowState state :
             {afxtest::WindowState::Maximized, afxtest::WindowState::FullScreen}) {
            ExpectRequestUndone(dlg, state, busy);
        }
        EXPECT_EQ(ClientOf(dlg), opened);
        m_gate.Open(); // the dialog closes during the solve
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
