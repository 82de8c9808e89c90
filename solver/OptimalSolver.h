#pragma once
// The fewest-moves solver: a proven-shortest sequence of blank moves from a board to the
// solved one (blank in cell 0, tile t in cell t), for boards of rows x cols cells with
// 2 <= rows, cols and rows * cols <= kOptimalMaxCells.
//
// The search is IDA* (iterative deepening on cost + bound) over blank moves, never
// making a string of moves that acts as a smaller one does (solver/MovePruning.h; of the
// paths to a board it tries fewer, the smallest among them always), trying the moves
// whose boards have the smallest bound first (the first few moves in the order of how
// near the goal the last iteration came below them), with the bound of additive pattern
// databases (solver/PatternDatabase.h): the fewest moves each disjoint group of tiles
// needs on its own, summed; on square boards also read on the board mirrored about its
// main diagonal, the larger sum taken, and on 5 x 5 boards the same for a second split
// of the tiles (four views, the bound their largest; a child's last two are read only
// when the first two leave it within the iteration's bound). The tables follow the blank
// (solver/BlankRegionTable.h), which makes the bound markedly higher: on boards of up to
// 16 cells always, on larger ones where the program's data has them (5 x 5). The bound
// never exceeds the true distance, so the first solution found at the smallest feasible
// depth is a shortest one. Boards of at most 9 cells have the distance of every board in
// a table instead and simply follow it.
//
// The tables of a board size are had at the first search of that size, on the calling
// thread, and that time is part of the first search; so is the move automaton's build,
// at the first search of any size over 9 cells (about 0.1 s). Those of 4 x 4 (16 MiB) are
// generated when the program is built and read from its data folder in about 0.1 s, or
// built in about 10 s where the file is missing or not right (solver/PatternTableFile.h);
// those of 5 x 5 (38 MiB) are generated and read in the same way, in about 0.3 s, or
// where the file is missing or not right the tables that ignore the blank are built
// instead, in about 9 s (the ones that follow it would take 40 s); those of 3 x 3 in
// under 0.1 s, on one core of the machine they were measured on. They are kept for
// later searches, in up to 64 MiB, both sizes together; where a size's tables would
// pass that, the others are let go first unless a search holds them. Nothing is read
// or built before.
//
// With the generated tables most of the game's 5 x 5 boards are solved in about a
// millisecond, one in a hundred in up to about 0.2 s and the slowest of the first 1000
// shuffle seeds in about 1.1 s; the 4 x 4 ones in well under 0.3 s.
// Searches may run on several threads at once; they share the tables.

#include "solver/SolverPath.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

enum class OptimalStatus {
    Solved,     // `moves` is a shortest path to the solved board (empty when already solved)
    Unsolvable, // no sliding reaches the solved board; `moves` is the usual solver's path
    TooLarge,   // a side below 2 or more than kOptimalMaxCells cells; nothing searched
    Stopped,    // `stop` became true first; `moves` is empty
};

struct OptimalResult {
    OptimalStatus status = OptimalStatus::Stopped;
    // The moves in order: each names the cell of the tile that slides into the blank.
    std::vector<SolverMove> moves;
    // Boards the search visited, over all its iterations.
    std::uint64_t nodes = 0;
};

constexpr std::int32_t kOptimalMaxCells = 25;

// Whether SolveOptimal takes boards of this shape.
constexpr bool IsOptimalShape(std::int32_t rows, std::int32_t cols) {
    return rows >= 2 && cols >= 2 && rows <= kOptimalMaxCells / cols;
}

// Called with the bound of every new iteration (the length a solution must at least
// have), from the searching thread; it must return quickly.
using OptimalBoundReport = std::function<void(std::int32_t bound)>;

// Solves a copy of `cells` (rows x cols, row-major, each of 0 .. rows * cols - 1 once,
// 0 the blank); the board itself is not touched. `stop` is read often enough that the
// search, or a build of the tables, ends within a few milliseconds once it is true (the
// result is then Stopped; the next search starts the build afresh). An unsolvable board
// gives Unsolvable at once, with the path the usual solver (solver/SolverPath.h) takes,
// which ends with two tiles exchanged.
OptimalResult SolveOptimal(const std::int32_t* cells, std::int32_t rows, std::int32_t cols,
                           const std::atomic<bool>& stop, const OptimalBoundReport& onBound = {});
