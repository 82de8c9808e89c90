// The edges of a solve as one step each, a close that meets a worker it cannot wait
// for, and the program's own pacing (the Auto-Run wait, a slide's steps), which every
// other test replaces with its own.

#include "tests/ui/PuzzleDialogFixture.h"

#include "platform/kernel/Kernel.h"
#include "tests/kernel/KernelTestSupport.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace mosaiq_test {
namespace {

const std::vector<std::int32_t> kNear = NearSolvedBoard("RDRD");

int SelectedPicture(CPuzzleDlg& dlg) {
    return static_cast<CComboBox*>(dlg.GetDlgItem(IDC_PICTURE_LIST))->GetCurSel();
}

TEST_F(PuzzleDialogTest, AStartThatFailsTheMomentASolveHasEndedLeavesTheDialogWaiting) {
    // The Solve press is the first thing this thread does once the solve is over, before
    // it serves anything else. The failed start's notice takes the thread-event list's
    // lock, which the ending worker must not be holding while it waits for this thread.
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(kNear.data()));
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
        ASSERT_TRUE(WaitUntilIdle(dlg));
        kernel::FailThreadCreationForTesting(1);
        SendCommand(dlg, IDC_SOLVE_PUZZLE, BN_CLICKED);
        kernel::FailThreadCreationForTesting(0);
        EXPECT_FALSE(dlg.IsSolveInProgress());
        EXPECT_EQ(ReadControls(dlg), WaitingState());
        ExpectWholePicture(dlg);
    });
}

// A start whose thread cannot be created leaves the dialog as the end of a solve would:
// Waiting under Auto-Run, whose wait then tries again, Manual otherwise.
enum class FailedStart { Opening, AutoRunExpiry, AutoRunChecked, SolvePressed };

struct FailedStartCase {
    const char* name;
    FailedStart start;
    bool autoRun; // checked once the start has failed
};
const FailedStartCase kFailedStarts[] = {
    {"OfTheOpeningSolve", FailedStart::Opening, true},
    {"AtAnAutoRunExpiry", FailedStart::AutoRunExpiry, true},
    {"OnCheckingAutoRun", FailedStart::AutoRunChecked, true},
    {"OnPressingSolve", FailedStart::SolvePressed, false},
};

void PrintTo(const FailedStartCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedStartTest : public PuzzleDialogTest,
                        public ::testing::WithParamInterface<FailedStartCase> {
protected:
    void TearDown() override {
        kernel::FailThreadCreationForTesting(0);
        PuzzleDialogTest::TearDown();
    }
};

TEST_P(FailedStartTest, LeavesTheDialogUsableAndAutoRunTryingAgain) {
    const FailedStartCase& c = GetParam();
    if (c.start == FailedStart::Opening) {
        kernel::FailThreadCreationForTesting(1);
    }
    // The program's own Auto-Run wait.
    RunDialog(
        [&](CPuzzleDlg& dlg) {
            HWND hDlg = dlg.GetSafeHwnd();
            if (c.start != FailedStart::Opening) {
                StopOpeningSolve(dlg, m_gate);
                ASSERT_TRUE(dlg.LoadBoard(kNear.data()));
                if (c.start == FailedStart::AutoRunExpiry) {
                    ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
                    ASSERT_TRUE(WaitUntilIdle(dlg));
                }
                kernel::FailThreadCreationForTesting(1);
                switch (c.start) {
                case FailedStart::AutoRunExpiry:
                    afxtest::DeliverTimer(hDlg, dlg.TimerId());
                    EXPECT_EQ(SelectedPicture(dlg), 1) << "the expiry did not reach its start";
                    break;
                case FailedStart::AutoRunChecked:
                    ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
                    break;
                default:
                    ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
                    break;
                }
            }
            kernel::FailThreadCreationForTesting(0);
            EXPECT_FALSE(dlg.IsSolveInProgress());
            ASSERT_EQ(ReadControls(dlg), c.autoRun ? WaitingState() : ManualState());
            if (c.autoRun) {
                UINT elapse = 0;
                ASSERT_TRUE(afxtest::IsTimerArmed(hDlg, dlg.TimerId(), &elapse));
                EXPECT_EQ(elapse, 4000u);
            }

            // And the next start works: the wait's expiry, or Solve.
            const int picture = SelectedPicture(dlg);
            m_gate.CloseAfter(1);
            if (c.autoRun) {
                afxtest::DeliverTimer(hDlg, dlg.TimerId());
                EXPECT_EQ(SelectedPicture(dlg), picture + 1);
            } else {
                ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
            }
            // A new shuffle that happens to be solved makes no move to hold.
            ASSERT_TRUE(
                afxtest::PumpUntil([&] { return m_gate.IsHeld() || !dlg.IsSolveInProgress(); }));
            if (m_gate.IsHeld()) {
                EXPECT_EQ(ReadControls(dlg), SolvingState(c.autoRun));
                ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
                m_gate.Open();
                ASSERT_TRUE(WaitUntilIdle(dlg));
                EXPECT_EQ(ReadControls(dlg), ManualState());
            } else {
                EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
            }
        },
        0, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(ThreadCreationFails, FailedStartTest, ::testing::ValuesIn(kFailedStarts),
                         [](const ::testing::TestParamInfo<FailedStartCase>& info) {
                             return std::string(info.param.name);
                         });

// A control the end of a manual solve enables works from the moment it shows enabled.
struct EnabledAtTheEndCase {
    const char* name;
    int control;
};
const EnabledAtTheEndCase kEnabledAtTheEnd[] = {
    {"Reset", IDC_RESET_PUZZLE},
    {"PictureList", IDC_PICTURE_LIST},
};

void PrintTo(const EnabledAtTheEndCase& c, std::ostream* out) {
    *out << c.name;
}

class EnabledAtTheEndTest : public PuzzleDialogTest,
                            public ::testing::WithParamInterface<EnabledAtTheEndCase> {};

TEST_P(EnabledAtTheEndTest, ActsTheMomentItIsEnabled) {
    const EnabledAtTheEndCase& c = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(kNear.data()));
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        ASSERT_FALSE(dlg.GetDlgItem(c.control)->IsWindowEnabled());
        m_gate.Open();
        ASSERT_TRUE(
            afxtest::PumpUntil([&] { return dlg.GetDlgItem(c.control)->IsWindowEnabled(); }));
        if (c.control == IDC_RESET_PUZZLE) {
            ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_RESET_PUZZLE));
            EXPECT_FALSE(IsBoardSolved(g_board.get(), kCells)) << "the click was dropped";
        } else {
            ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 3));
            EXPECT_EQ(SelectedPicture(dlg), 3) << "the choice was put back";
            EXPECT_EQ(dlg.TileHeight(), 79);
        }
        EXPECT_FALSE(dlg.IsSolveInProgress());
        EXPECT_EQ(ReadControls(dlg), ManualState());
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);
    });
}

INSTANTIATE_TEST_SUITE_P(EndOfAManualSolve, EnabledAtTheEndTest,
                         ::testing::ValuesIn(kEnabledAtTheEnd),
                         [](const ::testing::TestParamInfo<EnabledAtTheEndCase>& info) {
                             return std::string(info.param.name);
                         });

// Holds the worker inside a move report until released, then looks at what it was
// moving: a worker that has not ended may still touch the board and the controls.
class StallingListener : public ITileMoveEvents {
public:
    void Arm(HWND control) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_control = control;
    }
    void OnTileMove(std::int32_t, std::int32_t) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_armed) {
            return;
        }
        m_armed = false;
        m_board = g_board.get();
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        m_boardStillThere = g_board.get() == m_board && m_board != nullptr;
        m_controlStillThere = IsWindow(m_control) != FALSE;
        m_checked = true;
        m_changed.notify_all();
    }
    bool IsHeld() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    // Lets the worker go and waits until it has looked (it needs no window call for it).
    void ReleaseAndWaitForTheLook() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_checked; });
    }
    bool BoardStillThere() const { return m_boardStillThere; }
    bool ControlStillThere() const { return m_controlStillThere; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_held = false;
    bool m_released = false;
    bool m_checked = false;
    HWND m_control = nullptr;
    const std::int32_t* m_board = nullptr;
    bool m_boardStillThere = false;
    bool m_controlStillThere = false;
};

TEST_F(PuzzleDialogTest, ACloseThatCannotWaitForTheWorkerEndsAndFreesNothingItMayTouch) {
    StallingListener stall;
    auto dlg = std::make_unique<CPuzzleDlg>();
    dlg->SetSlideStepDelay(0);
    dlg->SetAutoRunDelay(3600 * 1000);
    dlg->Solution().m_moveEvents.Register(&m_gate);
    dlg->Solution().m_moveEvents.Register(&stall);
    m_gate.CloseAfter(1);
    HWND hDlg = nullptr;
    std::chrono::steady_clock::time_point closeBegan;
    const INT_PTR result = afxtest::RunModal(*dlg, [&](CDialog&) {
        StopOpeningSolve(*dlg, m_gate);
        ASSERT_TRUE(dlg->LoadBoard(ShuffledBoard(1234).data()));
        stall.Arm(ItemWindow(*dlg, IDOK));
        ASSERT_TRUE(afxtest::ClickDlgItem(*dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(afxtest::PumpUntil([&] { return stall.IsHeld(); }));
        hDlg = dlg->GetSafeHwnd();
        closeBegan = std::chrono::steady_clock::now();
        EXPECT_TRUE(afxtest::PressEscape(hDlg));
    });
    // A close completes within about a second however the worker stands; the margin is
    // for a busy machine.
    const auto closing = std::chrono::steady_clock::now() - closeBegan;
    EXPECT_LT(closing, std::chrono::milliseconds(1000 + 1000))
        << std::chrono::duration_cast<std::chrono::milliseconds>(closing).count() << " ms";
    // The close is over although the worker is still held: the window is gone from the
    // screen, and the board, the tiles and the controls are all still there for it.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(afxtest::IsShown(hDlg));
    stall.ReleaseAndWaitForTheLook();
    EXPECT_TRUE(stall.BoardStillThere());
    EXPECT_TRUE(stall.ControlStillThere());
    // Once the worker has ended, the dialog's end frees everything (TearDown counts).
    dlg.reset();
}

TEST_F(PuzzleDialogTest, AutoRunWaitsFourSecondsUnlessToldOtherwise) {
    RunDialog(
        [&](CPuzzleDlg& dlg) {
            StopOpeningSolve(dlg, m_gate);
            EnterWaiting(dlg, kNear);
            UINT elapse = 0;
            EXPECT_TRUE(afxtest::IsTimerArmed(dlg.GetSafeHwnd(), dlg.TimerId(), &elapse));
            EXPECT_EQ(elapse, 4000u);
        },
        0, std::nullopt);
}

// A hand move of a 64-pixel tile: six steps of a sixth (10 pixels, whole pixels only),
// then the last 4 pixels at once.
struct SlideCase {
    const char* name;
    const char* walk; // the board, from solved
    int tile;         // clicked
    std::vector<int> lefts;
};
const SlideCase kSlides[] = {
    {"Right", "R", 1, {20, 30, 40, 50, 60, 70, 74}},
    {"Left", "R", 2, {128, 118, 108, 98, 88, 78, 74}},
};

void PrintTo(const SlideCase& c, std::ostream* out) {
    *out << c.name;
}

class SlideTest : public PuzzleDialogTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, SixEqualStepsThenTheRest) {
    const SlideCase& c = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard(c.walk).data()));
        ASSERT_EQ(dlg.TileWidth(), 64);
        const CRect before = ClientRectOf(dlg, TileWindow(dlg, c.tile));
        afxtest::MoveRecorder recorder(TileWindow(dlg, c.tile));
        ASSERT_TRUE(afxtest::Click(TileWindow(dlg, c.tile)));
        std::vector<int> lefts;
        for (const CPoint& at : recorder.Positions()) {
            EXPECT_EQ(at.y, before.top);
            lefts.push_back(at.x);
        }
        EXPECT_EQ(lefts, c.lefts);
        ExpectBoardAgrees(dlg);
    });
}

INSTANTIATE_TEST_SUITE_P(OneCell, SlideTest, ::testing::ValuesIn(kSlides),
                         [](const ::testing::TestParamInfo<SlideCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace mosaiq_test
