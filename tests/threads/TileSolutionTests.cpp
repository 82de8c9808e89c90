#include "threads/TileSolution.h"

#include "board/Board.h"
#include "tests/support/Boards.h"
#include "tests/threads/ThreadTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using mosaiq_test::NearSolvedBoard;
using mosaiq_test::ShuffledBoard;
using mosaiq_test::SolvedBoard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using threadtest::Ev;
using threadtest::ExitCodeOf;
using threadtest::Gate;
using threadtest::Record;
using threadtest::Recorder;

using Board = std::vector<std::int32_t>;
using Move = std::pair<std::int32_t, std::int32_t>;

// The solution thread with two probes: a hook as each thread enters its begin step, and
// a solver whose cancel test throws.
class ProbedSolution : public CTileSolution {
public:
    std::function<void()> onEnterBegin;
    std::atomic<bool> throwInSolve{false};

    HRESULT FireThreadBegin() override {
        if (onEnterBegin) {
            onEnterBegin();
        }
        return CTileSolution::FireThreadBegin();
    }
    int ShouldContinue() override {
        if (throwInSolve) {
            throw std::runtime_error("solver failure");
        }
        return CTileSolution::ShouldContinue();
    }
};

// The solver on the calling thread, for comparison with a run on the worker.
class DirectHost : public CTileSolver<DirectHost>, public ITileMoveEvents {
public:
    DirectHost() { m_moveEvents.Register(this); }
    CTileMoveEventList m_moveEvents;
    int ShouldContinue() { return 1; }
    void OnTileMove(std::int32_t row, std::int32_t col) override { moves.emplace_back(row, col); }
    std::vector<Move> moves;
};

std::vector<Move> SolveDirectly(Board board, std::int32_t rows, std::int32_t cols) {
    DirectHost host;
    host.m_nBoardRows = rows;
    host.m_nBoardCols = cols;
    host.m_pBoard = board.data();
    host.Solve();
    return host.moves;
}

std::vector<Move> MovesOf(const std::vector<Record>& records) {
    std::vector<Move> moves;
    for (const Record& record : records) {
        if (record.ev == Ev::Move) {
            moves.emplace_back(record.row, record.col);
        }
    }
    return moves;
}

// Replays reported moves: each names the cell whose tile slides into the blank, which
// must be next to it. Returns the board reached, or an empty board on a bad report.
Board Replay(Board board, std::int32_t cols, const std::vector<Move>& moves) {
    std::size_t blank = 0;
    while (board[blank] != 0) {
        ++blank;
    }
    const std::int32_t rows = static_cast<std::int32_t>(board.size()) / cols;
    for (const auto& [row, col] : moves) {
        const std::int32_t br = static_cast<std::int32_t>(blank) / cols;
        const std::int32_t bc = static_cast<std::int32_t>(blank) % cols;
        if (row < 0 || row >= rows || col < 0 || col >= cols ||
            std::abs(row - br) + std::abs(col - bc) != 1) {
            return {};
        }
        const std::size_t cell = static_cast<std::size_t>(row * cols + col);
        std::swap(board[blank], board[cell]);
        blank = cell;
    }
    return board;
}

// A random walk of the blank from the solved order, so the board can be solved.
Board RandomWalk(std::int32_t rows, std::int32_t cols, unsigned seed, int steps) {
    std::mt19937 random(seed);
    std::string walk;
    std::int32_t br = 0, bc = 0;
    for (int i = 0; i < steps; ++i) {
        static constexpr int kDr[] = {-1, 1, 0, 0};
        static constexpr int kDc[] = {0, 0, -1, 1};
        static constexpr char kWay[] = {'U', 'D', 'L', 'R'};
        const unsigned way = random() % 4;
        const std::int32_t r = br + kDr[way], c = bc + kDc[way];
        if (r < 0 || r >= rows || c < 0 || c >= cols) {
            continue;
        }
        walk += kWay[way];
        br = r;
        bc = c;
    }
    return NearSolvedBoard(walk, rows, cols);
}

// One solution object, a recorder on both of its lists, and the owner's steps for a
// start. Every thread is joined before anything of the fixture goes.
class SolutionFixture : public ::testing::Test {
protected:
    SolutionFixture() {
        EXPECT_EQ(solution.m_threadEvents.Register(&recorder), S_OK);
        EXPECT_EQ(solution.m_moveEvents.Register(&recorder), S_OK);
    }
    ~SolutionFixture() override { EXPECT_EQ(solution.WaitForAllThreads(INFINITE), WAIT_OBJECT_0); }

    // What the dialog does for every solve: inputs, clear the cancel request, close the
    // previous handle, start.
    HRESULT StartOn(Board& board, std::int32_t rows, std::int32_t cols) {
        solution.m_nBoardRows = rows;
        solution.m_nBoardCols = cols;
        solution.m_pBoard = board.data();
        ResetEvent(solution.m_hCancel);
        solution.m_thread.Close();
        return solution.Start();
    }

    void Join() { ASSERT_EQ(solution.WaitForAllThreads(INFINITE), WAIT_OBJECT_0); }

    ProbedSolution solution;
    Recorder recorder{solution};
};

TEST_F(SolutionFixture, NewObjectIsIdleAndGoesOn) {
    EXPECT_EQ(solution.IsIdle(), 1);
    EXPECT_EQ(solution.ShouldContinue(), 1);
    EXPECT_EQ(solution.m_nBoardRows, 0);
    EXPECT_EQ(solution.m_nBoardCols, 0);
    EXPECT_EQ(solution.m_pBoard, nullptr);
    EXPECT_EQ(solution.m_thread.Get(), nullptr);
    ASSERT_NE(solution.m_hCancel.Get(), nullptr);
    EXPECT_STREQ(GetKernelObjectName(solution.m_hCancel), "CTileSolutionIsCancle");
}

// Cancel with no thread only sets the request: nothing runs, nothing is notified, the
// object stays idle, and the request holds until the owner clears it.
TEST_F(SolutionFixture, CancelWithoutThreadOnlySetsTheRequest) {
    EXPECT_EQ(solution.Cancel(), S_OK);
    EXPECT_EQ(solution.ShouldContinue(), 0);
    EXPECT_EQ(solution.ShouldContinue(), 0);
    EXPECT_EQ(solution.IsIdle(), 1);
    EXPECT_EQ(solution.m_thread.Get(), nullptr);
    EXPECT_THAT(recorder.Kinds(), IsEmpty());
    ResetEvent(solution.m_hCancel);
    EXPECT_EQ(solution.ShouldContinue(), 1);
}

// The events belong to their object, whatever their names.
TEST(TileSolutionEvents, AreNotSharedBetweenObjects) {
    CTileSolution first, second;
    first.Cancel();
    EXPECT_EQ(first.ShouldContinue(), 0);
    EXPECT_EQ(second.ShouldContinue(), 1);
}

struct SolveCase {
    const char* name;
    std::int32_t rows;
    std::int32_t cols;
    Board board;
    friend void PrintTo(const SolveCase& c, std::ostream* out) { *out << c.name; }
};

class SolutionRuns : public SolutionFixture, public ::testing::WithParamInterface<SolveCase> {};

// A whole run on the worker: the notifications in order on one worker thread with the
// IsIdle of the table (1 at the begin and the end, 0 in between), the same moves as the
// solver run directly, a solved board and exit code 0.
TEST_P(SolutionRuns, FullRunOnTheWorkerMatchesTheSolverRunDirectly) {
    const SolveCase& c = GetParam();
    Board board = c.board;
    const std::vector<Move> direct = SolveDirectly(c.board, c.rows, c.cols);

    ASSERT_EQ(StartOn(board, c.rows, c.cols), S_OK);
    Join();

    const std::vector<Record> records = recorder.Records();
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records.front().ev, Ev::Begin);
    EXPECT_EQ(records.front().idle, 1);
    EXPECT_EQ(records[1].ev, Ev::Status);
    EXPECT_EQ(records[2].ev, Ev::WorkBegin);
    for (std::size_t i = 1; i + 1 < records.size(); ++i) {
        EXPECT_EQ(records[i].idle, 0) << records[i].ev << " at " << i;
        if (i > 2) {
            EXPECT_EQ(records[i].ev, Ev::Move) << "at " << i;
        }
    }
    EXPECT_EQ(records.back().ev, Ev::End);
    EXPECT_EQ(records.back().idle, 1);
    for (const Record& record : records) {
        EXPECT_EQ(record.thread, records.front().thread);
        EXPECT_EQ(record.sender, record.ev == Ev::Move ? nullptr : &solution);
    }
    EXPECT_NE(records.front().thread, std::this_thread::get_id());

    EXPECT_EQ(MovesOf(records), direct);
    EXPECT_EQ(board, SolvedBoard(1, static_cast<int>(board.size())));
    EXPECT_EQ(Replay(c.board, c.cols, direct), board);
    EXPECT_EQ(ExitCodeOf(solution.m_thread), 0u);
    EXPECT_EQ(solution.IsIdle(), 1);
    EXPECT_EQ(solution.m_pTileRow, nullptr);
    EXPECT_EQ(solution.m_pTileCol, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SolutionRuns,
    ::testing::Values(SolveCase{"Seed0", 5, 5, ShuffledBoard(0)},
                      SolveCase{"Seed4660", 5, 5, ShuffledBoard(4660)},
                      SolveCase{"Seed65535", 5, 5, ShuffledBoard(65535)},
                      SolveCase{"ThreeByThree", 3, 3, {0, 1, 4, 6, 5, 2, 7, 3, 8}},
                      SolveCase{"ThreeByFive", 3, 5, RandomWalk(3, 5, 7, 200)},
                      SolveCase{"AlreadySolved", 5, 5, SolvedBoard(5, 5)}),
    [](const ::testing::TestParamInfo<SolveCase>& info) { return std::string(info.param.name); });

// Cancel pressed during a solve: the solver stops at its next test, OnThreadEnd comes
// after the last move it made, the object is idle again and the request stays set. An
// owner that clears it before the next start then gets a full solve from there.
TEST_F(SolutionFixture, CancelStopsTheSolveAndClearingItAllowsAFullSolveAfter) {
    const Board start = ShuffledBoard(4660);
    Board board = start;
    Gate firstMove, cancelled;
    std::atomic<bool> held{false};
    recorder.hook = [&](const Record& record) {
        if (record.ev == Ev::Move && !held.exchange(true)) {
            firstMove.Open();
            cancelled.Wait();
        }
    };
    ASSERT_EQ(StartOn(board, 5, 5), S_OK);
    firstMove.Wait();
    EXPECT_EQ(solution.IsIdle(), 0);
    EXPECT_EQ(solution.Cancel(), S_OK);
    cancelled.Open();
    Join();

    const std::vector<Record> first = recorder.Records();
    const std::vector<Move> firstMoves = MovesOf(first);
    const std::size_t fullLength = SolveDirectly(start, 5, 5).size();
    ASSERT_FALSE(firstMoves.empty());
    EXPECT_LT(firstMoves.size(), fullLength);
    EXPECT_EQ(first.back().ev, Ev::End);
    EXPECT_EQ(first.back().idle, 1);
    EXPECT_EQ(first[first.size() - 2].ev, Ev::Move);
    EXPECT_EQ(Replay(start, 5, firstMoves), board);
    EXPECT_NE(board, SolvedBoard(5, 5));
    EXPECT_EQ(solution.IsIdle(), 1);
    EXPECT_EQ(solution.ShouldContinue(), 0) << "the request outlives the run";
    EXPECT_EQ(ExitCodeOf(solution.m_thread), 0u);

    const Board stopped = board;
    ASSERT_EQ(StartOn(board, 5, 5), S_OK); // clears the request first
    Join();
    const std::vector<Record> all = recorder.Records();
    const std::vector<Record> second(all.begin() + static_cast<std::ptrdiff_t>(first.size()),
                                     all.end());
    EXPECT_EQ(board, SolvedBoard(5, 5));
    EXPECT_EQ(MovesOf(second), SolveDirectly(stopped, 5, 5));
    EXPECT_EQ(second.back().ev, Ev::End);
}

// Without the owner's clearing, a pending request stops the next solve before its first
// move; the run is still reported from begin to end.
TEST_F(SolutionFixture, UnclearedRequestStopsTheNextSolveBeforeAnyMove) {
    Board board = ShuffledBoard(1);
    const Board start = board;
    solution.m_nBoardRows = 5;
    solution.m_nBoardCols = 5;
    solution.m_pBoard = board.data();
    solution.Cancel();
    ASSERT_EQ(solution.Start(), S_OK);
    Join();
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Ev::Begin, Ev::Status, Ev::WorkBegin, Ev::End));
    EXPECT_EQ(board, start);
}

// A solve that throws: the running event is cleared first, then OnThreadStatus and
// OnThreadEnd follow, and the object can be started again.
TEST_F(SolutionFixture, ThrowingSolveEndsIdleAndCanBeStartedAgain) {
    Board board = ShuffledBoard(2);
    solution.throwInSolve = true;
    ASSERT_EQ(StartOn(board, 5, 5), S_OK);
    Join();
    const std::vector<std::pair<Ev, int>> expected = {
        {Ev::Begin, 1}, {Ev::Status, 0}, {Ev::WorkBegin, 0}, {Ev::Status, 1}, {Ev::End, 1}};
    std::vector<std::pair<Ev, int>> seen;
    for (const Record& record : recorder.Records()) {
        seen.emplace_back(record.ev, record.idle);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ExitCodeOf(solution.m_thread), 0u);
    EXPECT_EQ(solution.IsIdle(), 1);
    EXPECT_EQ(solution.m_pTileRow, nullptr) << "tables freed on the throw";

    solution.throwInSolve = false;
    ASSERT_EQ(StartOn(board, 5, 5), S_OK);
    Join();
    EXPECT_EQ(board, SolvedBoard(5, 5));
}

// The owner sees the object idle while the old thread still delivers OnThreadEnd and
// starts the next solve at once: the new thread exists before the old one is done, and
// all of its notifications come after the old thread's OnThreadEnd.
TEST_F(SolutionFixture, NextSolveStartedDuringOnThreadEndIsSerialisedBehindIt) {
    Board firstBoard = RandomWalk(3, 3, 11, 60);
    Board secondBoard = ShuffledBoard(3);
    Gate firstInEnd, secondEntered, releaseFirst;
    std::atomic<int> ends{0};
    recorder.hook = [&](const Record& record) {
        if (record.ev == Ev::End && ends.fetch_add(1) == 0) {
            firstInEnd.Open();
            releaseFirst.Wait();
        }
    };
    ASSERT_EQ(StartOn(firstBoard, 3, 3), S_OK);
    firstInEnd.Wait();
    EXPECT_EQ(solution.IsIdle(), 1);

    std::atomic<int> begins{0};
    solution.onEnterBegin = [&] {
        if (begins.fetch_add(1) == 0) {
            secondEntered.Open();
        }
    };
    ASSERT_EQ(StartOn(secondBoard, 5, 5), S_OK);
    secondEntered.Wait();
    releaseFirst.Open();
    Join();

    const std::vector<Record> records = recorder.Records();
    std::size_t firstEnd = 0;
    while (firstEnd < records.size() && records[firstEnd].ev != Ev::End) {
        ++firstEnd;
    }
    ASSERT_LT(firstEnd + 1, records.size());
    const std::thread::id oldThread = records.front().thread;
    const std::thread::id newThread = records[firstEnd + 1].thread;
    EXPECT_NE(oldThread, newThread);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].thread, i <= firstEnd ? oldThread : newThread) << "at " << i;
    }
    EXPECT_EQ(records[firstEnd + 1].ev, Ev::Begin);
    EXPECT_EQ(records.back().ev, Ev::End);
    EXPECT_EQ(firstBoard, SolvedBoard(3, 3));
    EXPECT_EQ(secondBoard, SolvedBoard(5, 5));
}

// The dialog's close sequence during a solve: cancel, unregister from both lists, join.
// It completes, nothing reaches the listener after its unregistration, and the object
// can be destroyed at once.
TEST(TileSolutionClose, CancelUnregisterJoinDuringASolve) {
    Board board = ShuffledBoard(65535);
    auto solution = std::make_unique<CTileSolution>();
    Recorder recorder(*solution);
    Gate moving;
    std::atomic<bool> unregistered{false};
    std::atomic<int> lateCalls{0};
    recorder.hook = [&](const Record&) {
        moving.Open();
        if (unregistered) {
            ++lateCalls;
        }
    };
    solution->m_threadEvents.Register(&recorder);
    solution->m_moveEvents.Register(&recorder);
    solution->m_nBoardRows = 5;
    solution->m_nBoardCols = 5;
    solution->m_pBoard = board.data();
    ASSERT_EQ(solution->Start(), S_OK);
    moving.Wait();

    solution->Cancel();
    EXPECT_EQ(solution->m_threadEvents.Unregister(&recorder), S_OK);
    EXPECT_EQ(solution->m_moveEvents.Unregister(&recorder), S_OK);
    unregistered = true;
    EXPECT_EQ(solution->WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(solution->IsIdle(), 1);
    solution.reset();
    EXPECT_EQ(lateCalls.load(), 0);
}

// ---- Fewest moves

// A board the shortest-path search takes very long on: every tile but the blank reversed.
Board ReversedBoard() {
    Board board(25);
    for (std::int32_t cell = 1; cell < 25; ++cell) {
        board[static_cast<std::size_t>(cell)] = 25 - cell;
    }
    return board;
}

std::vector<Move> AsMoves(const std::vector<SolverMove>& path) {
    std::vector<Move> moves;
    for (const SolverMove& move : path) {
        moves.emplace_back(move.row, move.col);
    }
    return moves;
}

// With FewestMoves the worker reports exactly the shortest path the search finds directly,
// between the usual begin and end, and leaves the board solved; with FewestMovesPath it
// reports no move, keeps that path and leaves the board as it was. Small boards: the
// search's tables for them take moments to build, even under a sanitizer.
TEST_F(SolutionFixture, FewestMovesSlideTheShortestPathOrOnlyFindIt) {
    const SolveCase cases[] = {
        {"ThreeByThree", 3, 3, {0, 1, 4, 6, 5, 2, 7, 3, 8}},
        {"TwoByFour", 2, 4, RandomWalk(2, 4, 5, 40)},
        {"ThreeByFour", 3, 4, RandomWalk(3, 4, 9, 40)},
        {"AlreadySolved", 3, 3, SolvedBoard(3, 3)},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::atomic<bool> never{false};
        const OptimalResult direct = SolveOptimal(c.board.data(), c.rows, c.cols, never);
        ASSERT_EQ(direct.status, OptimalStatus::Solved);

        const std::size_t earlier = recorder.Records().size();
        Board board = c.board;
        solution.m_mode = SolveMode::FewestMoves;
        ASSERT_EQ(StartOn(board, c.rows, c.cols), S_OK);
        Join();
        const std::vector<Record> all = recorder.Records();
        const std::vector<Record> solve(all.begin() + static_cast<std::ptrdiff_t>(earlier),
                                        all.end());
        ASSERT_GE(solve.size(), 4u);
        EXPECT_EQ(solve[0].ev, Ev::Begin);
        EXPECT_EQ(solve[1].ev, Ev::Status);
        EXPECT_EQ(solve[2].ev, Ev::WorkBegin);
        EXPECT_EQ(solve.back().ev, Ev::End);
        EXPECT_EQ(MovesOf(solve), AsMoves(direct.moves));
        EXPECT_EQ(Replay(c.board, c.cols, MovesOf(solve)), board);
        EXPECT_EQ(board, SolvedBoard(c.rows, c.cols));
        EXPECT_TRUE(solution.m_bFewestPathFound);
        EXPECT_EQ(solution.m_fewestPath, direct.moves);
        EXPECT_EQ(*solution.m_pBlank, 0);
        EXPECT_EQ(solution.IsIdle(), 1);

        board = c.board;
        solution.m_mode = SolveMode::FewestMovesPath;
        ASSERT_EQ(StartOn(board, c.rows, c.cols), S_OK);
        Join();
        const std::vector<Record> after = recorder.Records();
        EXPECT_THAT(MovesOf(std::vector<Record>(
                        after.begin() + static_cast<std::ptrdiff_t>(all.size()), after.end())),
                    IsEmpty());
        EXPECT_EQ(board, c.board);
        EXPECT_TRUE(solution.m_bFewestPathFound);
        EXPECT_EQ(solution.m_fewestPath, direct.moves);
    }
}

// Cancel during a long search ends it with no move and no path; the request cleared, the
// next fewest-moves solve runs in full (a stale stop would end it at once).
TEST_F(SolutionFixture, CancelEndsTheSearchWithoutAMoveAndAClearedRequestSolvesAfter) {
    const Board start = ReversedBoard();
    Board board = start;
    solution.m_mode = SolveMode::FewestMoves;
    ASSERT_EQ(StartOn(board, 5, 5), S_OK);
    while (!solution.IsSearching()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(solution.Cancel(), S_OK);
    Join();
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Ev::Begin, Ev::Status, Ev::WorkBegin, Ev::End));
    EXPECT_EQ(board, start);
    EXPECT_FALSE(solution.IsSearching());
    EXPECT_FALSE(solution.m_bFewestPathFound);

    Board near = NearSolvedBoard("RDRD", 3, 3);
    ASSERT_EQ(StartOn(near, 3, 3), S_OK);
    Join();
    EXPECT_EQ(near, SolvedBoard(3, 3));
    EXPECT_EQ(MovesOf(recorder.Records()).size(), 4u);
}

// A request left set before the start stops the search before it begins.
TEST_F(SolutionFixture, UnclearedRequestStopsTheSearchBeforeAnyMove) {
    Board board = NearSolvedBoard("RDRD", 3, 3);
    const Board start = board;
    solution.m_mode = SolveMode::FewestMoves;
    solution.m_nBoardRows = 3;
    solution.m_nBoardCols = 3;
    solution.m_pBoard = board.data();
    solution.Cancel();
    ASSERT_EQ(solution.Start(), S_OK);
    Join();
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Ev::Begin, Ev::Status, Ev::WorkBegin, Ev::End));
    EXPECT_EQ(board, start);
}

// A board the search does not take is solved as without FewestMoves.
TEST_F(SolutionFixture, FewestMovesOnABoardTooLargeSolvesAsUsual) {
    const Board start = RandomWalk(6, 6, 11, 300);
    Board board = start;
    solution.m_mode = SolveMode::FewestMoves;
    ASSERT_EQ(StartOn(board, 6, 6), S_OK);
    Join();
    EXPECT_EQ(MovesOf(recorder.Records()), SolveDirectly(start, 6, 6));
    EXPECT_EQ(board, SolvedBoard(6, 6));
    EXPECT_FALSE(solution.m_bFewestPathFound);
}

} // namespace
