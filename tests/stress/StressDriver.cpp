#include "tests/stress/StressDriver.h"

#include "board/Board.h"
#include "platform/window/Afx.h"
#include "platform/window/TestSupport.h"
#include "res/Resource.h"
#include "threads/IThreadEvents.h"
#include "threads/ITileMoveEvents.h"
#include "ui/PuzzleDlg.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

namespace mosaiq_stress {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kGrid = 5;
constexpr int kCells = kGrid * kGrid;
constexpr int kPictures = 9;
constexpr double kSlowCloseMs = 3000;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- Watchdog

// A step that does not finish within the limit is a hang: nothing else would ever end
// the run, so the process is stopped with the step's description on standard error.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { Run(); }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void Begin(std::string what) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_what = std::move(what);
            m_deadline = Clock::now() + m_limit;
            m_armed = true;
            ++m_generation;
        }
        m_changed.notify_all();
    }

    void End() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_armed = false;
            ++m_generation;
        }
        m_changed.notify_all();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (!m_armed) {
                m_changed.wait(lock, [this] { return m_stop || m_armed; });
                continue;
            }
            const std::uint64_t generation = m_generation;
            const bool moved = m_changed.wait_until(
                lock, m_deadline, [&] { return m_stop || m_generation != generation; });
            if (!moved) {
                std::fprintf(stderr,
                             "\n*** stress watchdog: HANG - this step has not finished after "
                             "%lld s:\n%s\n",
                             static_cast<long long>(m_limit.count()), m_what.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_armed = false;
    std::uint64_t m_generation = 0;
    Clock::time_point m_deadline;
    std::string m_what;
    std::thread m_thread; // last: it starts running in the constructor
};

// ---- What the worker reports

std::string BoardText(const std::int32_t* board) {
    if (board == nullptr) {
        return "(no board)";
    }
    std::ostringstream out;
    for (int p = 0; p < kCells; ++p) {
        out << (p == 0 ? "" : " ") << board[p];
    }
    return out.str();
}

bool IsArrangement(const std::int32_t* board) {
    bool seen[kCells] = {};
    for (int p = 0; p < kCells; ++p) {
        const std::int32_t t = board[p];
        if (t < 0 || t >= kCells || seen[t]) {
            return false;
        }
        seen[t] = true;
    }
    return true;
}

// Listens on both lists of the solution thread ahead of the dialog (registered before it
// opens), so it sees each notification just before the dialog handles it. It counts them
// for the moments the driver aims at, and checks the board at every move the solver
// reports, on the worker thread, where reading g_board races with nothing.
class SolveObserver final : public IThreadEvents, public ITileMoveEvents {
public:
    enum Last { kNone, kBegin, kWork, kMove, kEnd };

    void OnThreadStatus(CWorkerThread*) override {}
    void OnThreadBegin(CWorkerThread*) override {
        ++threadBegins;
        last = kBegin;
    }
    void OnWorkBegin(CWorkerThread*) override {
        ++workBegins;
        last = kWork;
    }
    void OnThreadEnd(CWorkerThread*) override {
        ++threadEnds;
        last = kEnd;
    }
    void OnTileMove(std::int32_t row, std::int32_t col) override {
        ++moves;
        last = kMove;
        const std::int32_t* board = g_board.get();
        if (board == nullptr) {
            Report("the solver reported a move with no board allocated");
            return;
        }
        if (!IsArrangement(board)) {
            Report("during a solve g_board is no arrangement of 0..24: " + BoardText(board));
            return;
        }
        if (row < 0 || row >= kGrid || col < 0 || col >= kGrid) {
            Report("the solver reported a move to cell (" + std::to_string(row) + ", " +
                   std::to_string(col) + ") off the grid");
            return;
        }
        // The solver reports a step before it makes it: the reported cell is a neighbour
        // of the blank that g_board still shows.
        const int q = row * kGrid + col;
        const int b = static_cast<int>(std::find(board, board + kCells, 0) - board);
        const bool sameRow = q / kGrid == b / kGrid && std::abs(q % kGrid - b % kGrid) == 1;
        const bool sameCol = q % kGrid == b % kGrid && std::abs(q / kGrid - b / kGrid) == 1;
        if (!sameRow && !sameCol) {
            Report("the solver reported a move of the blank to cell (" + std::to_string(row) +
                   ", " + std::to_string(col) + "), which is not next to the blank in cell " +
                   std::to_string(b) + ": " + BoardText(board));
        }
    }

    std::string TakeProblem() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_problem, std::string());
    }

    std::atomic<int> threadBegins{0};
    std::atomic<int> workBegins{0};
    std::atomic<int> threadEnds{0};
    std::atomic<int> moves{0};
    std::atomic<Last> last{kNone};

private:
    void Report(const std::string& problem) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_problem.empty()) {
            m_problem = problem;
        }
    }

    std::mutex m_mutex;
    std::string m_problem;
};

// ---- One sequence

enum class Action {
    kSolve,
    kReset,
    kTile,
    kPicture,
    kAutoRun,
    kOwnTimer,
    kOtherTimer,
    kAbout,
    kLoadBoard,
    kWait,
};

enum class WaitKind { kPending, kBriefly, kMoves, kWorkBegun, kEndBegun, kIdle, kTimerArmed };

enum class CloseKind { kEscape, kCloseBox, kMenuClose, kOk };

enum class Moment { kAnywhere, kIdle, kStart, kMidSlide, kEnd, kAutoRunWait };

struct Weighted {
    Action action;
    int weight;
};

constexpr Weighted kActionWeights[] = {
    {Action::kSolve, 14},     {Action::kReset, 8},   {Action::kTile, 16},
    {Action::kPicture, 6},    {Action::kAutoRun, 8}, {Action::kOwnTimer, 6},
    {Action::kOtherTimer, 3}, {Action::kAbout, 3},   {Action::kLoadBoard, 7},
    {Action::kWait, 29},
};

const char* CloseName(CloseKind kind) {
    switch (kind) {
    case CloseKind::kEscape:
        return "Esc";
    case CloseKind::kCloseBox:
        return "close box";
    case CloseKind::kMenuClose:
        return "context menu Close";
    case CloseKind::kOk:
        return "OK";
    }
    return "?";
}

class SequenceRun {
public:
    SequenceRun(int index, std::uint32_t seed, bool realDelays, Watchdog& watchdog,
                StressFigures& figures)
        : m_index(index), m_seed(seed), m_real(realDelays), m_rng(seed), m_watchdog(watchdog),
          m_figures(figures) {
        m_slideDelay = m_real ? SLIDE_STEP_DELAY_MS : static_cast<DWORD>(Pick({0, 0, 0, 1}));
        m_autoRunDelay = m_real ? 4000u : static_cast<UINT>(Pick({0, 1, 5, 20, 60}));
        m_steps = m_real ? Between(3, 8) : Between(6, 30);
    }

    // The full report of what went wrong, or empty.
    std::string Run();
    // The sequence and every step it took.
    std::string Report() const;

private:
    // ---- randomness
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    int Pick(std::initializer_list<int> values) {
        return *(values.begin() + Between(0, static_cast<int>(values.size()) - 1));
    }
    Action PickAction() {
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
        return Action::kWait;
    }

    // ---- the script inside the modal loop
    void Script(CPuzzleDlg& dlg);
    void DoAction(CPuzzleDlg& dlg, Action action);
    void DoWait(CPuzzleDlg& dlg, WaitKind kind);
    void AboutScript(CPuzzleDlg& dlg, CDialog& about);
    void PrepareMoment(CPuzzleDlg& dlg, Moment moment);
    void Close(CPuzzleDlg& dlg);

    // ---- checks
    void CheckAfterStep(CPuzzleDlg& dlg);
    std::string Agreement(CPuzzleDlg& dlg);
    void Fail(const std::string& problem);

    // ---- helpers
    milliseconds Cap() const { return milliseconds(m_real ? 4000 : 1500); }
    bool PumpUntil(const std::function<bool()>& done, milliseconds cap) {
        return afxtest::PumpUntil(done, std::min(cap, Cap()));
    }
    // Each entry says how long the step took when that was long enough to matter.
    void Log(std::string entry) {
        const Clock::time_point now = Clock::now();
        if (const double ms = std::chrono::duration<double, std::milli>(now - m_lastLog).count();
            ms >= 50) {
            entry += " [" + std::to_string(static_cast<long>(ms)) + " ms]";
        }
        m_lastLog = now;
        m_log.push_back(std::move(entry));
    }
    void Refused() { ++m_figures.refused; }
    std::string Context(const std::string& now) const;
    std::string Header() const;
    std::vector<std::int32_t> NearSolvedBoard(int moves);

    const int m_index;
    const std::uint32_t m_seed;
    const bool m_real;
    std::mt19937 m_rng;
    Watchdog& m_watchdog;
    StressFigures& m_figures;
    DWORD m_slideDelay = 0;
    UINT m_autoRunDelay = 0;
    int m_steps = 0;

    SolveObserver m_observer;
    std::vector<std::string> m_log;
    Clock::time_point m_lastLog = Clock::now();
    std::string m_failure;
    CloseKind m_closeKind = CloseKind::kEscape;
    std::string m_closeMoment;
    bool m_startedJustNow = false; // the close follows a start with no work begun yet
    Clock::time_point m_closeStart;
};

std::string SequenceRun::Header() const {
    std::ostringstream out;
    out << "sequence " << m_index << " (seed " << m_seed << ", "
        << (m_real ? "real delays" : "short delays") << ": slide pause " << m_slideDelay
        << " ms, Auto-Run wait " << m_autoRunDelay << " ms)";
    return out.str();
}

std::string SequenceRun::Context(const std::string& now) const {
    std::ostringstream out;
    out << Header() << ", step " << m_log.size() + 1 << ": " << now << "\n  earlier steps:";
    const std::size_t first = m_log.size() > 25 ? m_log.size() - 25 : 0;
    for (std::size_t i = first; i < m_log.size(); ++i) {
        out << "\n   " << i + 1 << ". " << m_log[i];
    }
    out << "\n  replay with MOSAIQ_STRESS_SEED=" << m_seed << " MOSAIQ_STRESS_SEQUENCES=1";
    return out.str();
}

void SequenceRun::Fail(const std::string& problem) {
    if (!m_failure.empty()) {
        return;
    }
    std::ostringstream out;
    out << Header() << " failed after step " << m_log.size() << ":\n  " << problem << "\n  steps:";
    for (std::size_t i = 0; i < m_log.size(); ++i) {
        out << "\n   " << i + 1 << ". " << m_log[i];
    }
    out << "\n  replay with MOSAIQ_STRESS_SEED=" << m_seed << " MOSAIQ_STRESS_SEQUENCES=1";
    m_failure = out.str();
}

std::string SequenceRun::Report() const {
    std::ostringstream out;
    out << Header() << ":";
    for (std::size_t i = 0; i < m_log.size(); ++i) {
        out << "\n   " << i + 1 << ". " << m_log[i];
    }
    return out.str();
}

std::vector<std::int32_t> SequenceRun::NearSolvedBoard(int moves) {
    std::vector<std::int32_t> board(kCells);
    for (int i = 0; i < kCells; ++i) {
        board[i] = i;
    }
    int blank = 0;
    for (int i = 0; i < moves; ++i) {
        const int row = blank / kGrid;
        const int col = blank % kGrid;
        std::vector<int> next;
        if (row > 0)
            next.push_back(blank - kGrid);
        if (row < kGrid - 1)
            next.push_back(blank + kGrid);
        if (col > 0)
            next.push_back(blank - 1);
        if (col < kGrid - 1)
            next.push_back(blank + 1);
        const int to = next[Between(0, static_cast<int>(next.size()) - 1)];
        board[blank] = board[to];
        board[to] = 0;
        blank = to;
    }
    return board;
}

std::string SequenceRun::Run() {
    m_figures.sequences++;
    const afxtest::LiveObjects before = afxtest::GetLiveObjects();
    if (before.windows != 0 || before.bitmaps != 0 || before.dcs != 0 || before.timers != 0) {
        Fail("windows, bitmaps, device contexts or timers were left from before this sequence");
        return m_failure;
    }
    INT_PTR result = 0;
    double closeMs = 0;
    {
        CPuzzleDlg dlg;
        dlg.SetSlideStepDelay(m_slideDelay);
        dlg.SetAutoRunDelay(m_autoRunDelay);
        // Ahead of the dialog on both lists: the dialog registers itself when it opens.
        dlg.Solution().m_threadEvents.Register(static_cast<IThreadEvents*>(&m_observer));
        dlg.Solution().m_moveEvents.Register(static_cast<ITileMoveEvents*>(&m_observer));
        m_watchdog.Begin(Context("opening the dialog"));
        result = afxtest::RunModal(dlg, [&](CDialog&) { Script(dlg); });
        // The dialog's destructor joins every worker it started: part of the close.
    }
    if (m_closeStart != Clock::time_point()) {
        closeMs = MsSince(m_closeStart);
    }
    m_watchdog.End();

    m_figures.closes[std::string("close by ") + CloseName(m_closeKind) + " " + m_closeMoment]++;
    m_figures.longestCloseMs = std::max(m_figures.longestCloseMs, closeMs);
    m_figures.solvesStarted += m_observer.threadBegins.load();
    m_figures.solvesEnded += m_observer.threadEnds.load();
    m_figures.moves += m_observer.moves.load();

    if (const std::string problem = m_observer.TakeProblem(); !problem.empty()) {
        Fail(problem);
    }
    // A close takes milliseconds, a cancelled solve included; seconds mean something waited
    // for what should have been refused or woken.
    if (closeMs > kSlowCloseMs) {
        Fail("the close took " + std::to_string(static_cast<long>(closeMs)) + " ms");
    }
    const INT_PTR expected = m_closeKind == CloseKind::kOk ? IDOK : IDCANCEL;
    if (m_failure.empty() && result != expected) {
        Fail(std::string("closing by ") + CloseName(m_closeKind) + " ended the dialog with " +
             std::to_string(result) + " instead of " + std::to_string(expected));
    }
    const afxtest::LiveObjects after = afxtest::GetLiveObjects();
    if (after.windows != 0 || after.buttons != 0 || after.bitmaps != 0 || after.dcs != 0 ||
        after.timers != 0 || g_board != nullptr) {
        std::ostringstream out;
        out << "after the close these remain: windows " << after.windows << ", buttons "
            << after.buttons << ", bitmaps " << after.bitmaps << ", device contexts " << after.dcs
            << ", timers " << after.timers << ", board " << (g_board ? "allocated" : "freed");
        Fail(out.str());
    }
    return m_failure;
}

void SequenceRun::Script(CPuzzleDlg& dlg) {
    m_watchdog.End();
    for (int step = 0; step < m_steps && m_failure.empty(); ++step) {
        const Action action = PickAction();
        DoAction(dlg, action);
        m_figures.steps++;
        CheckAfterStep(dlg);
    }
    Close(dlg);
}

void SequenceRun::DoAction(CPuzzleDlg& dlg, Action action) {
    const HWND hDlg = dlg.GetSafeHwnd();
    const bool idleBefore = !dlg.IsSolveInProgress();
    std::string entry;
    auto begin = [&](std::string what) {
        entry = std::move(what);
        m_watchdog.Begin(Context(entry));
    };
    auto refused = [&](bool ok) {
        if (!ok) {
            entry += " - refused";
            Refused();
        }
    };

    switch (action) {
    case Action::kSolve: {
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
        int cell = -1;
        // The worker owns the dialog's tables while a solve is in progress.
        const int blank = idleBefore ? dlg.BlankPos() : -1;
        if (idleBefore && Chance(0.75)) {
            // A neighbour of the blank, the click that moves something.
            std::vector<int> next;
            if (blank >= kGrid)
                next.push_back(blank - kGrid);
            if (blank < kCells - kGrid)
                next.push_back(blank + kGrid);
            if (blank % kGrid > 0)
                next.push_back(blank - 1);
            if (blank % kGrid < kGrid - 1)
                next.push_back(blank + 1);
            cell = next[Between(0, static_cast<int>(next.size()) - 1)];
            tile = g_board[cell];
        }
        begin("click tile " + std::to_string(tile) +
              (cell >= 0 ? " next to the blank in cell " + std::to_string(blank) : ""));
        const bool clicked = afxtest::Click(dlg.Tile(tile)->GetSafeHwnd());
        refused(clicked);
        if (clicked && cell >= 0 && !dlg.IsSolveInProgress() &&
            (dlg.BlankPos() != cell || g_board[blank] != tile)) {
            Fail("a click on tile " + std::to_string(tile) + " in cell " + std::to_string(cell) +
                 " next to the blank in cell " + std::to_string(blank) +
                 " while idle did not slide it: blank now in cell " +
                 std::to_string(dlg.BlankPos()) + ", board " + BoardText(g_board.get()));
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
        afxtest::DeliverTimer(hDlg, dlg.TimerId());
        break;
    case Action::kOtherTimer: {
        const UINT_PTR id = dlg.TimerId() + 1 + static_cast<UINT_PTR>(Between(0, 999));
        begin("WM_TIMER with id " + std::to_string(id));
        std::vector<std::int32_t> board;
        int blank = -1;
        if (idleBefore) {
            board.assign(g_board.get(), g_board.get() + kCells);
            blank = dlg.BlankPos();
        }
        afxtest::DeliverTimer(hDlg, id);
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
        afxtest::OnNextModal([this, &dlg](CDialog& about) { AboutScript(dlg, about); });
        const bool opened = afxtest::ChooseContextMenuItem(hDlg, IDM_ABOUTBOX);
        if (!opened) {
            afxtest::OnNextModal(nullptr);
            Fail("the context menu has no About item");
        }
        break;
    }
    case Action::kLoadBoard: {
        const int moves = Between(0, 14);
        begin("load a board " + std::to_string(moves) + " random moves from solved");
        const std::vector<std::int32_t> board = NearSolvedBoard(moves);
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
    if (action == Action::kWait || action == Action::kAbout) {
        // Logged already: the wait by its kind, the About box before its own steps.
        m_watchdog.End();
        return;
    }
    m_watchdog.End();
    Log(entry);
}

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
        PumpUntil([] { return false; }, milliseconds(ms));
        break;
    }
    case WaitKind::kMoves: {
        const int more = Between(1, 8);
        const int target = m_observer.moves.load() + more;
        entry = "wait for " + std::to_string(more) + " more moves";
        reached = PumpUntil([&] { return m_observer.moves.load() >= target || !solving(); }, Cap());
        break;
    }
    case WaitKind::kWorkBegun: {
        // The work of the solve in progress, if it has not begun yet.
        const int target = m_observer.threadEnds.load() + 1;
        entry = "wait until a solve's work has begun";
        reached =
            PumpUntil([&] { return m_observer.workBegins.load() >= target || !solving(); }, Cap());
        break;
    }
    case WaitKind::kEndBegun: {
        const int target = m_observer.threadEnds.load() + 1;
        entry = "wait until a solve's end begins";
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
        reached = afxtest::IsTimerArmed(hDlg, dlg.TimerId());
        break;
    }
    if (!reached) {
        entry += " - not reached in time";
    }
    Log(entry);
}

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
        PumpUntil([&] { return m_observer.moves.load() >= target || !dlg.IsSolveInProgress(); },
                  milliseconds(3000));
        break;
    }
    case 3:
        entry += "the Auto-Run timer fires";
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

void SequenceRun::PrepareMoment(CPuzzleDlg& dlg, Moment moment) {
    const HWND hDlg = dlg.GetSafeHwnd();
    auto solving = [&] { return dlg.IsSolveInProgress(); };
    auto startSolve = [&](int moves) {
        // A short solve of a board a few moves from home, so its end comes soon.
        if (!solving()) {
            const std::vector<std::int32_t> board = NearSolvedBoard(moves);
            dlg.LoadBoard(board.data());
            afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
        }
    };
    std::string entry;
    switch (moment) {
    case Moment::kAnywhere:
        return;
    case Moment::kIdle:
        entry = "aim the close at an idle moment";
        PumpUntil([&] { return !solving(); }, Cap());
        break;
    case Moment::kStart: {
        entry = "aim the close at the start of a solve";
        const bool wasSolving = solving();
        startSolve(Between(4, 20));
        m_startedJustNow = !wasSolving && solving();
        break;
    }
    case Moment::kMidSlide: {
        entry = "aim the close at the middle of a slide";
        startSolve(Between(6, 20));
        const int target = m_observer.moves.load() + Between(1, 3);
        PumpUntil([&] { return m_observer.moves.load() >= target || !solving(); }, Cap());
        break;
    }
    case Moment::kEnd: {
        entry = "aim the close at the end of a solve";
        const int target = m_observer.threadEnds.load() + 1;
        startSolve(Between(1, 6));
        PumpUntil([&] { return m_observer.threadEnds.load() >= target; }, Cap());
        break;
    }
    case Moment::kAutoRunWait: {
        entry = "aim the close at the Auto-Run wait";
        if (!solving() && !afxtest::IsTimerArmed(hDlg, dlg.TimerId())) {
            const std::vector<std::int32_t> board = NearSolvedBoard(Between(1, 6));
            dlg.LoadBoard(board.data());
            // Checking Auto-Run while idle starts the solve; if it was checked, Solve does.
            if (dlg.IsDlgButtonChecked(IDC_AUTO_RUN) == BST_CHECKED) {
                afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
            } else {
                afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN);
            }
        }
        PumpUntil([&] { return afxtest::IsTimerArmed(hDlg, dlg.TimerId()); }, Cap());
        const int into = Between(0, static_cast<int>(std::min<UINT>(m_autoRunDelay, 3000)));
        PumpUntil([] { return false; }, milliseconds(into));
        break;
    }
    }
    Log(entry);
}

void SequenceRun::Close(CPuzzleDlg& dlg) {
    const HWND hDlg = dlg.GetSafeHwnd();
    if (m_failure.empty()) {
        constexpr Moment moments[] = {Moment::kAnywhere,   Moment::kAnywhere, Moment::kIdle,
                                      Moment::kStart,      Moment::kMidSlide, Moment::kEnd,
                                      Moment::kAutoRunWait};
        const Moment moment = moments[Between(0, static_cast<int>(std::size(moments)) - 1)];
        m_watchdog.Begin(Context("getting ready to close"));
        PrepareMoment(dlg, moment);
        m_watchdog.End();
    }

    // Where the dialog stands as the close begins.
    // The observer hears each notification just before the dialog does, in the worker's
    // order, so its counts tell the phase of the solve in progress.
    if (dlg.IsSolveInProgress()) {
        if (m_startedJustNow) {
            // No event has been handled since the start, so the worker's OnWorkBegin has
            // not reached the controls yet, whatever the worker itself has done.
            m_closeMoment = "at the start of a solve";
        } else if (m_observer.workBegins.load() > m_observer.threadEnds.load()) {
            m_closeMoment = "during a solve";
        } else if (m_observer.last.load() == SolveObserver::kEnd) {
            m_closeMoment = "at the end of a solve";
        } else {
            m_closeMoment = "at the start of a solve";
        }
    } else if (afxtest::IsTimerArmed(hDlg, dlg.TimerId())) {
        m_closeMoment = "in the Auto-Run wait";
    } else {
        m_closeMoment = "while idle";
    }

    constexpr CloseKind kinds[] = {CloseKind::kEscape, CloseKind::kCloseBox, CloseKind::kMenuClose,
                                   CloseKind::kOk};
    m_closeKind = m_failure.empty() ? kinds[Between(0, 3)] : CloseKind::kEscape;
    std::string entry = std::string("close by ") + CloseName(m_closeKind) + " " + m_closeMoment;
    m_watchdog.Begin(Context(entry + " (the close, up to the dialog's destruction)"));
    m_closeStart = Clock::now();
    bool done = false;
    switch (m_closeKind) {
    case CloseKind::kEscape:
        done = afxtest::PressEscape(hDlg);
        break;
    case CloseKind::kCloseBox:
        done = afxtest::PressCloseBox(hDlg);
        break;
    case CloseKind::kMenuClose:
        done = afxtest::ChooseContextMenuItem(hDlg, SC_CLOSE);
        break;
    case CloseKind::kOk:
        done = afxtest::ClickDlgItem(dlg, IDOK);
        if (!done) {
            // OK is disabled during a solve: a user would close some other way.
            entry += " - refused (disabled), Esc instead";
            Refused();
            m_closeKind = CloseKind::kEscape;
            done = afxtest::PressEscape(hDlg);
        }
        break;
    }
    if (!done) {
        Fail(std::string("closing by ") + CloseName(m_closeKind) + " was refused");
    }
    Log(entry);
    m_figures.steps++;
    // The watchdog stays armed until the dialog has been destroyed (Run).
}

// ---- Checks

void SequenceRun::CheckAfterStep(CPuzzleDlg& dlg) {
    if (std::string problem = m_observer.TakeProblem(); !problem.empty()) {
        Fail(problem);
        return;
    }
    std::string text;
    dlg.GetDlgItem(IDC_SOLVE_PUZZLE)->GetWindowText(text);
    if (text != "Solve Puzzle" && text != "Solve" && text != "Cancel") {
        Fail("Solve reads \"" + text + "\"");
        return;
    }
    // During a solve the worker owns the board; its moves are checked where they happen.
    if (dlg.IsSolveInProgress()) {
        return;
    }
    if (std::string problem = Agreement(dlg); !problem.empty()) {
        Fail(problem + "\n  board " + BoardText(g_board.get()) + ", blank in cell " +
             std::to_string(dlg.BlankPos()));
        return;
    }
    if (text == "Cancel") {
        Fail("no solve is in progress but Solve reads \"Cancel\"");
    } else if (!dlg.GetDlgItem(IDOK)->IsWindowEnabled()) {
        Fail("no solve is in progress but OK is disabled");
    }
}

std::string SequenceRun::Agreement(CPuzzleDlg& dlg) {
    const std::int32_t* board = g_board.get();
    if (board == nullptr) {
        return "the open dialog has no board";
    }
    if (!IsArrangement(board)) {
        return "g_board is no arrangement of 0..24";
    }
    const int blank = dlg.BlankPos();
    if (blank < 0 || blank >= kCells || board[blank] != 0) {
        return "the dialog's blank (cell " + std::to_string(blank) +
               ") is not the blank of g_board";
    }
    const int w = dlg.TileWidth();
    const int h = dlg.TileHeight();
    auto cellRect = [&](int cell) {
        const int left = dlg.Margin() + (cell % kGrid) * w;
        const int top = dlg.Margin() + (cell / kGrid) * h;
        return CRect(left, top, left + w, top + h);
    };
    auto rectOf = [&](int tile) {
        CRect rc;
        dlg.Tile(tile)->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        return rc;
    };
    auto rectText = [](const CRect& rc) {
        return "(" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " +
               std::to_string(rc.right) + ", " + std::to_string(rc.bottom) + ")";
    };
    for (int p = 0; p < kCells; ++p) {
        const int t = board[p];
        if (t == 0) {
            continue;
        }
        if (dlg.TileAtCell(p) != dlg.Tile(t)) {
            return "the dialog's table has another button in cell " + std::to_string(p) +
                   " than tile " + std::to_string(t) + "'s";
        }
        if (dlg.CellOfTile(t) != p) {
            return "the dialog puts tile " + std::to_string(t) + " in cell " +
                   std::to_string(dlg.CellOfTile(t)) + ", g_board in cell " + std::to_string(p);
        }
        if (rectOf(t) != cellRect(p)) {
            return "tile " + std::to_string(t) + "'s window is at " + rectText(rectOf(t)) +
                   ", not on its cell " + std::to_string(p) + " " + rectText(cellRect(p));
        }
        if (!afxtest::IsShown(dlg.Tile(t)->GetSafeHwnd())) {
            return "tile " + std::to_string(t) + " in cell " + std::to_string(p) + " is hidden";
        }
    }
    if (dlg.TileAtCell(blank) != nullptr && dlg.TileAtCell(blank) != dlg.Tile(0)) {
        return "the blank's cell holds a tile's button in the dialog's table";
    }
    if (rectOf(0) != cellRect(0)) {
        return "tile 0's window left cell 0: " + rectText(rectOf(0));
    }
    // The display: the whole picture only on a solved board, tile 0 shown and the edges
    // gone exactly then.
    const bool whole = dlg.WholeShown();
    if (whole && !IsBoardSolved(board, kCells)) {
        return "the whole picture is on show over an unsolved board";
    }
    if (afxtest::IsShown(dlg.Tile(0)->GetSafeHwnd()) != whole) {
        return std::string("tile 0 is ") +
               (whole ? "hidden in the whole picture" : "shown while the puzzle is played");
    }
    for (int t = 0; t < kCells; ++t) {
        if ((dlg.Tile(t)->m_bRaised.load() != FALSE) == whole) {
            return "tile " + std::to_string(t) +
                   (whole ? " keeps its edge in the whole picture" : " has no edge while played");
        }
    }
    return {};
}

std::uint32_t EnvNumber(const char* name, std::uint32_t fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(value, &end, 10);
    return (end != nullptr && *end == '\0') ? static_cast<std::uint32_t>(parsed) : fallback;
}

} // namespace

StressConfig ConfigFromEnvironment(StressConfig config) {
    config.sequences = static_cast<int>(
        EnvNumber("MOSAIQ_STRESS_SEQUENCES", static_cast<std::uint32_t>(config.sequences)));
    config.baseSeed = EnvNumber("MOSAIQ_STRESS_SEED", config.baseSeed);
    config.stepLimitSeconds = static_cast<int>(
        EnvNumber("MOSAIQ_STRESS_STEP_LIMIT", static_cast<std::uint32_t>(config.stepLimitSeconds)));
    return config;
}

StressFigures RunStress(const StressConfig& config) {
    StressFigures figures;
    Watchdog watchdog{std::chrono::seconds(config.stepLimitSeconds)};
    const bool verbose = EnvNumber("MOSAIQ_STRESS_VERBOSE", 0) != 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < config.sequences; ++i) {
        const std::uint32_t seed = config.baseSeed + static_cast<std::uint32_t>(i);
        // The kind follows from the seed, so a seed replays with the same delays.
        const bool real =
            config.realDelayEvery > 0 &&
            static_cast<int>(seed % static_cast<std::uint32_t>(config.realDelayEvery)) ==
                config.realDelayOffset;
        SequenceRun run(i, seed, real, watchdog, figures);
        const Clock::time_point sequenceStart = Clock::now();
        std::string failure = run.Run();
        if (verbose) {
            std::fprintf(stderr, "%s\n  %.0f ms\n", run.Report().c_str(), MsSince(sequenceStart));
        }
        if ((i + 1) % 50 == 0) {
            std::fprintf(stderr, "stress: %d of %d sequences, %.0f s\n", i + 1, config.sequences,
                         std::chrono::duration<double>(Clock::now() - start).count());
        }
        if (!failure.empty()) {
            figures.failures.push_back(std::move(failure));
            if (static_cast<int>(figures.failures.size()) >= config.maxFailingSequences) {
                break;
            }
        }
    }
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return figures;
}

std::string Summary(const StressFigures& figures) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << "stress: " << figures.sequences << " sequences, " << figures.steps << " steps ("
        << figures.refused << " refused as a user would be), " << figures.solvesStarted
        << " solves started, " << figures.solvesEnded << " ended, " << figures.moves
        << " solver moves, " << figures.aboutBoxes << " About boxes, " << figures.seconds
        << " s, longest close " << figures.longestCloseMs << " ms, " << figures.failures.size()
        << " failing sequences";
    for (const auto& [what, count] : figures.closes) {
        out << "\n  " << what << ": " << count;
    }
    return out.str();
}

} // namespace mosaiq_stress
