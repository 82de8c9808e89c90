// The user's actions and the waits between them, the About box's own script, and the
// random choices behind them.

#include "tests/stress/SequenceRun.h"

#include "board/Board.h"
#include "res/Resource.h"
#include "tests/support/Boards.h"
#include "tests/support/DialogChecks.h"

#include <iterator>
#include <utility>

namespace mosaiq_stress {

using mosaiq_test::BoardText;
using mosaiq_test::CurrentBoard;
using mosaiq_test::kCells;
using mosaiq_test::kGrid;

namespace {

// The picture action draws rows 0 to 8 from this, so the list must have at least this many rows.
constexpr int kPictures = 9;

struct Weighted {
    Action action;
    int weight;
};

// The weights add up to 100, so each reads as a percentage. PickAction sums them itself, so an
// entry can be changed without touching anything else.
constexpr Weighted kActionWeights[] = {
    {Action::kSolve, 14},     {Action::kReset, 8},   {Action::kTile, 16},
    {Action::kPicture, 6},    {Action::kAutoRun, 8}, {Action::kOwnTimer, 6},
    {Action::kOtherTimer, 3}, {Action::kAbout, 3},   {Action::kLoadBoard, 7},
    {Action::kWait, 29},
};

// The cells next to `cell`, in the order up, down, left, right.
std::vector<int> NeighbourCells(int cell) {
    // The row tests keep the result on the board and the column tests stop a step from wrapping
    // into the next row. A corner cell gets two neighbours, an edge cell three and an inner one
    // four.
    std::vector<int> next;
    if (cell >= kGrid)
        next.push_back(cell - kGrid);
    if (cell < kCells - kGrid)
        next.push_back(cell + kGrid);
    if (cell % kGrid > 0)
        next.push_back(cell - 1);
    if (cell % kGrid < kGrid - 1)
        next.push_back(cell + 1);
    return next;
}

} // namespace

// Walks the table, taking each weight off the roll until the roll falls inside one. A roll of 25
// passes kSolve (25 - 14 = 11) and kReset (11 - 8 = 3), then lands in kTile because 3 < 16.
Action SequenceRun::PickAction() {
    int total = 0;
    for (const Weighted& w : kActionWeights) {
        total += w.weight;
    }
    int roll = Between(0, total - 1);
    for (const Weighted& w : kActionWeights) {
        if (roll < w.weight) {
            return w.action;
        }
        roll -= w.weight;
    }
    // The roll is below the total, so the loop has already returned by here.
    return Action::kWait;
}

// Walks the blank at random from cell 0 and hands the path to NearSolvedBoard. The walk may step
// back on itself, so `moves` is an upper limit on the distance from solved, and 0 gives an empty
// walk.
std::vector<std::int32_t> SequenceRun::RandomNearSolvedBoard(int moves) {
    std::string walk;
    int blank = 0;
    for (int i = 0; i < moves; ++i) {
        const std::vector<int> next = NeighbourCells(blank);
        const int to = next[Between(0, static_cast<int>(next.size()) - 1)];
        // The letter is the direction the blank moves, not the tile. From cell 0 only D and R can
        // come up.
        walk += to == blank - kGrid ? 'U' : to == blank + kGrid ? 'D' : to == blank - 1 ? 'L' : 'R';
        blank = to;
    }
    return mosaiq_test::NearSolvedBoard(walk);
}

// Carries out one action in a fixed order: describe it, arm the watchdog, act, disarm, log. The
// description has to come first so that a hang is reported with the action that caused it.
void SequenceRun::DoAction(CPuzzleDlg& dlg, Action action) {
    const HWND hDlg = dlg.GetSafeHwnd();
    // Taken before the action, which may itself start or end a solve. The checks below compare
    // against a board that was at rest only if this was true.
    const bool idleBefore = !dlg.IsSolveInProgress();
    std::string entry;
    auto begin = [&](std::string what) {
        entry = std::move(what);
        m_watchdog.Begin(Context(entry));
    };
    // A refusal is noted in the log and counted, but it does not fail the sequence.
    auto refused = [&](bool ok) {
        if (!ok) {
            entry += " - refused";
            Refused();
        }
    };

    switch (action) {
    case Action::kSolve: {
        // Read before the click, so the log shows what the button said when it was pressed.
        std::string text;
        dlg.GetDlgItem(IDC_SOLVE_PUZZLE)->GetWindowText(text);
        begin("click Solve (reads \"" + text + "\")");
        refused(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        break;
    }
    case Action::kReset:
        begin("click Reset");
        refused(afxtest::ClickDlgItem(dlg, IDC_RESET_PUZZLE));
        break;
    case Action::kTile: {
        int tile = Between(0, kCells - 1);
        // Stays -1 for a tile picked blindly, which switches off the slide check below.
        int cell = -1;
        // The worker owns the dialog's tables while a solve is in progress.
        const int blank = idleBefore ? dlg.BlankPos() : -1;
        if (idleBefore && Chance(0.75)) {
            // A neighbour of the blank, the click that moves something.
            const std::vector<int> next = NeighbourCells(blank);
            cell = next[Between(0, static_cast<int>(next.size()) - 1)];
            tile = g_board[cell];
        }
        begin("click tile " + std::to_string(tile) +
              (cell >= 0 ? " next to the blank in cell " + std::to_string(blank) : ""));
        const bool clicked = afxtest::Click(dlg.Tile(tile)->GetSafeHwnd());
        refused(clicked);
        // After a slide the blank and the tile have swapped cells: with the blank in 0 and the
        // tile in 1, the blank must now be in 1 and the tile in 0. IsSolveInProgress is asked
        // first, so the tables are not read while the worker owns them.
        if (clicked && cell >= 0 && !dlg.IsSolveInProgress() &&
            (dlg.BlankPos() != cell || g_board[blank] != tile)) {
            Fail("a click on tile " + std::to_string(tile) + " in cell " + std::to_string(cell) +
                 " next to the blank in cell " + std::to_string(blank) +
                 " while idle did not slide it: blank now in cell " +
                 std::to_string(dlg.BlankPos()) + ", board " + BoardText(CurrentBoard()));
        }
        break;
    }
    case Action::kPicture: {
        const int row = Between(0, kPictures - 1);
        begin("choose picture " + std::to_string(row));
        CWnd* list = dlg.GetDlgItem(IDC_PICTURE_LIST);
        refused(afxtest::ChooseListItem(list->GetSafeHwnd(), row));
        break;
    }
    case Action::kAutoRun:
        begin(std::string("click Auto-Run (") +
              (dlg.IsDlgButtonChecked(IDC_AUTO_RUN) == BST_CHECKED ? "checked" : "unchecked") +
              ")");
        refused(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
        break;
    case Action::kOwnTimer:
        begin(std::string("WM_TIMER with the Auto-Run id") +
              (afxtest::IsTimerArmed(hDlg, dlg.TimerId()) ? " (timer armed)" : ""));
        // Delivered whether or not the timer is armed, so the dialog also meets a tick it did not
        // ask for.
        afxtest::DeliverTimer(hDlg, dlg.TimerId());
        break;
    case Action::kOtherTimer: {
        // The offset runs from 1 to 1000, so the id is never the Auto-Run timer's own.
        const UINT_PTR id = dlg.TimerId() + 1 + static_cast<UINT_PTR>(Between(0, 999));
        begin("WM_TIMER with id " + std::to_string(id));
        std::vector<std::int32_t> board;
        int blank = -1;
        if (idleBefore) {
            board = CurrentBoard();
            blank = dlg.BlankPos();
        }
        afxtest::DeliverTimer(hDlg, id);
        // The snapshot exists only if the dialog was idle before, and the board is read again only
        // if it still is.
        if (idleBefore && (dlg.IsSolveInProgress() || dlg.BlankPos() != blank ||
                           !std::equal(board.begin(), board.end(), g_board.get()))) {
            Fail("a WM_TIMER with another id changed the board or started a solve");
        }
        break;
    }
    case Action::kAbout: {
        begin("About box from the context menu");
        Log(entry); // ahead of what happens inside it
        m_figures.aboutBoxes++;
        // Set before the menu item is chosen, because the box runs its modal loop inside that call
        // and the script has to be waiting for it.
        afxtest::OnNextModal([this, &dlg](CDialog& about) { AboutScript(dlg, about); });
        const bool opened = afxtest::ChooseContextMenuItem(hDlg, IDM_ABOUTBOX);
        if (!opened) {
            // Without this the unused script would run on the next modal dialog, whichever that
            // is.
            afxtest::OnNextModal(nullptr);
            Fail("the context menu has no About item");
        }
        break;
    }
    case Action::kLoadBoard: {
        const int moves = Between(0, 14);
        begin("load a board " + std::to_string(moves) + " random moves from solved");
        const std::vector<std::int32_t> board = RandomNearSolvedBoard(moves);
        refused(dlg.LoadBoard(board.data()));
        break;
    }
    case Action::kWait: {
        constexpr WaitKind kinds[] = {WaitKind::kPending,   WaitKind::kBriefly,  WaitKind::kMoves,
                                      WaitKind::kWorkBegun, WaitKind::kEndBegun, WaitKind::kIdle,
                                      WaitKind::kTimerArmed};
        const WaitKind kind = kinds[Between(0, static_cast<int>(std::size(kinds)) - 1)];
        begin("wait");
        DoWait(dlg, kind);
        break;
    }
    }
    // A second Log here would enter the same step twice.
    if (action == Action::kWait || action == Action::kAbout) {
        // Logged already: the wait by its kind, the About box before its own steps.
        m_watchdog.End();
        return;
    }
    m_watchdog.End();
    Log(entry);
}

// Each kind pumps messages until its condition holds or the time is up. Most conditions also end
// when the solve does, since the awaited event might then never come.
void SequenceRun::DoWait(CPuzzleDlg& dlg, WaitKind kind) {
    const HWND hDlg = dlg.GetSafeHwnd();
    auto solving = [&] { return dlg.IsSolveInProgress(); };
    std::string entry;
    bool reached = true;
    switch (kind) {
    case WaitKind::kPending:
        entry = "handle pending events";
        afxtest::PumpPending();
        break;
    case WaitKind::kBriefly: {
        const int ms = m_real ? Between(1, 300) : Between(1, 25);
        entry = "let " + std::to_string(ms) + " ms pass";
        // The condition is never true, so the full time passes with messages still handled.
        PumpUntil([] { return false; }, milliseconds(ms));
        break;
    }
    case WaitKind::kMoves: {
        const int more = Between(1, 8);
        // Counted from now: with 12 moves made and 3 more wanted, the target is 15.
        const int target = m_observer.moves.load() + more;
        entry = "wait for " + std::to_string(more) + " more moves";
        reached = PumpUntil([&] { return m_observer.moves.load() >= target || !solving(); }, Cap());
        break;
    }
    case WaitKind::kWorkBegun: {
        // The work of the solve in progress, if it has not begun yet.
        const int target = m_observer.threadEnds.load() + 1;
        entry = "wait until a solve's work has begun";
        // If 4 solves have ended, the one in progress is the fifth, so a fifth work begin is its
        // own. If that has already been counted, the wait is over at once.
        reached =
            PumpUntil([&] { return m_observer.workBegins.load() >= target || !solving(); }, Cap());
        break;
    }
    case WaitKind::kEndBegun: {
        const int target = m_observer.threadEnds.load() + 1;
        entry = "wait until a solve's end begins";
        // With no solve in progress there is no end to wait for, so this reports failure at once
        // instead of using up the cap.
        reached =
            solving() && PumpUntil([&] { return m_observer.threadEnds.load() >= target; }, Cap());
        break;
    }
    case WaitKind::kIdle:
        entry = "wait until no solve is in progress";
        reached = PumpUntil([&] { return !solving(); }, Cap());
        break;
    case WaitKind::kTimerArmed:
        entry = "wait until the Auto-Run timer is armed";
        reached = PumpUntil(
            [&] {
                return afxtest::IsTimerArmed(hDlg, dlg.TimerId()) || !solving() ||
                       dlg.IsDlgButtonChecked(IDC_AUTO_RUN) != BST_CHECKED;
            },
            Cap());
        // The pump also stops when the solve ends or Auto-Run is unchecked, so its result does not
        // show that the timer is armed.
        reached = afxtest::IsTimerArmed(hDlg, dlg.TimerId());
        break;
    }
    if (!reached) {
        entry += " - not reached in time";
    }
    Log(entry);
}

// Runs while the About box is open: one random step against the main dialog, then one random way
// of closing the box. Both go into a single log entry.
void SequenceRun::AboutScript(CPuzzleDlg& dlg, CDialog& about) {
    // The About box runs its own modal loop; the solve and Auto-Run go on under it.
    const int what = Between(0, 4);
    std::string entry = "in the About box: ";
    switch (what) {
    case 0:
        entry += "close at once";
        break;
    case 1: {
        const int ms = Between(1, m_real ? 400 : 40);
        entry += "let " + std::to_string(ms) + " ms pass";
        PumpUntil([] { return false; }, milliseconds(ms));
        break;
    }
    case 2: {
        const int target = m_observer.moves.load() + Between(1, 6);
        entry += "wait for moves";
        // The wait has its own 3 second limit, and running out of it is not treated as a failure.
        PumpUntil([&] { return m_observer.moves.load() >= target || !dlg.IsSolveInProgress(); },
                  milliseconds(3000));
        break;
    }
    case 3:
        entry += "the Auto-Run timer fires";
        // Sent to the main dialog, not to the box on top of it.
        afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
        break;
    default:
        entry += "wait until no solve is in progress";
        PumpUntil([&] { return !dlg.IsSolveInProgress(); }, milliseconds(3000));
        break;
    }
    switch (Between(0, 2)) {
    case 0:
        entry += ", then Esc";
        afxtest::PressEscape(about.GetSafeHwnd());
        break;
    case 1:
        entry += ", then its close box";
        afxtest::PressCloseBox(about.GetSafeHwnd());
        break;
    default:
        entry += ", then its OK";
        if (!afxtest::ClickDlgItem(about, IDOK)) {
            entry += " - refused";
            Refused();
        }
        break;
    }
    Log(entry);
}

} // namespace mosaiq_stress
