#pragma once
// What mosaiq-solve is asked to do: its arguments and a board's words, read and checked.
// Everything here is pure (no file, no output), so the whole reading can be driven by
// tests and by a fuzz target. Anything that must not reach a solver is refused with a
// CBadInput that carries a one-line reason of printable text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Thrown for input that must not reach a solver, with the reason to show.
struct CBadInput {
    std::string reason;
};

// A checked board: both sides at least 2, each of 0 .. rows * cols - 1 once.
struct CBoardInput {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<std::int32_t> cells;
};

enum class SolveMode {
    Help,
    Version,
    Board,         // the board given in the arguments
    StandardInput, // the board's words on standard input
    Seed,          // the board of one shuffle seed
    AllSeeds,      // the figures over every seed
    SeedRange,     // one line for each seed of a range
};

constexpr std::int32_t kDefaultSeedSize = 5;
constexpr std::int32_t kMinSeedSize = 3;
constexpr std::int32_t kMaxSeedSize = 6;
constexpr unsigned kSeedCount = 65536;

struct CSolveRequest {
    SolveMode mode = SolveMode::Help;
    bool optimal = false;
    std::int32_t size = kDefaultSeedSize; // side of the boards built from seeds
    unsigned firstSeed = 0;               // Seed and SeedRange
    unsigned lastSeed = 0;                // SeedRange
    CBoardInput board;                    // Board
};

extern const char kSolveUsage[];

// The arguments after the program's name.
CSolveRequest ParseSolveArguments(std::span<const std::string_view> arguments);

// ROWS COLS T0 ... Tn-1, one word each.
CBoardInput ParseBoardWords(std::span<const std::string_view> words);

// The same words in a text, split at white space as a shell splits a command line.
CBoardInput ParseBoardText(std::string_view text);

// `text` in single quotes for a message, as printable ASCII: a control byte, a byte
// above 126, a backslash or a quote is escaped (\n, \t, \0, \x1b, \\, \'), and a text
// longer than kMaxQuoted bytes is cut there and marked with "...".
std::string QuoteForMessage(std::string_view text);

constexpr std::size_t kMaxQuoted = 40;
