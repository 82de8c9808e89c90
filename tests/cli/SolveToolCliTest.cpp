// mosaiq-solve: --help, --version, and boards read from standard input with "-".

#include "RunProgram.h"

#include "MosaiqVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// The build tree's mosaiq-solve.
extern const char kMosaiqSolvePath[];

namespace {

const std::string kTool = std::string("'") + kMosaiqSolvePath + "'";

TEST(MosaiqSolveCli, HelpPrintsTheUsageOnStandardOutput) {
    for (const char* help : {" --help", " -h"}) {
        const CProgramRun run = RunProgram(kTool + help);
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_EQ(run.err, "") << help;
        EXPECT_TRUE(run.out.starts_with("usage: mosaiq-solve ROWS COLS T0 ... Tn-1\n")) << run.out;
        for (const char* part :
             {"mosaiq-solve -\n", "--seed S", "--all-seeds", "--version", "moves: N", "path: MOVES",
              "board: T0", "solved: yes | no", "Exit status: 0 solved; 1 ", "2 bad input"}) {
            EXPECT_NE(run.out.find(part), std::string::npos) << help << ": " << part;
        }
    }
}

TEST(MosaiqSolveCli, VersionPrintsNameAndVersion) {
    const CProgramRun run = RunProgram(kTool + " --version");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "mosaiq-solve " MOSAIQ_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

// Options that take nothing more refuse anything more, as bad input.
TEST(MosaiqSolveCli, HelpVersionAndDashTakeNoArgument) {
    for (const char* arguments : {" --help x", " --version 1", " - 3 3"}) {
        const CProgramRun run = RunProgram(kTool + arguments, "2 2 0 1 2 3");
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_TRUE(IsOneLine(run.err)) << arguments << ": " << run.err;
    }
}

// A board on standard input, in any white space, gives exactly what the same words give
// on the command line: the same lines, reason and exit code, good or bad.
TEST(MosaiqSolveCli, StandardInputMatchesTheCommandLine) {
    struct CCase {
        const char* input;
        int exitCode;
    };
    const CCase cases[] = {
        {"3 3 0 1 4 6 5 2 7 3 8", 0},
        {"3\t3\n0 1 4\n6 5 2\r\n7 3 8\n", 0},
        {"\n\n  2 2\v1\f0 2 3  \n", 0},
        {"2 2 0 1 3 2", 1},             // unsolvable by sliding
        {"3 3 0 1 2", 2},               // wrong count
        {"3 3 0 1 2 3 4 5 6 7 8 9", 2}, // wrong count
        {"2 2 0 1 1 2", 2},             // repeated
        {"2 2 0 1 2 4", 2},             // out of range
        {"2 2 0 1 2 x", 2},             // not a number
        {"2", 2},                       // no column count
        {"1 3 0 1 2", 2},               // side below 2
        {"65536 65536", 2},             // too large to hold
    };
    for (const CCase& c : cases) {
        std::string words = c.input;
        for (char& ch : words) {
            if (ch == '\n' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f') {
                ch = ' ';
            }
        }
        const CProgramRun fromInput = RunProgram(kTool + " -", c.input);
        const CProgramRun fromArguments = RunProgram(kTool + " " + words);
        EXPECT_EQ(fromInput.exitCode, c.exitCode) << words;
        EXPECT_EQ(fromInput.exitCode, fromArguments.exitCode) << words;
        EXPECT_EQ(fromInput.out, fromArguments.out) << words;
        EXPECT_EQ(fromInput.err, fromArguments.err) << words;
        if (c.exitCode == 2) {
            EXPECT_EQ(fromInput.out, "") << words;
            EXPECT_TRUE(IsOneLine(fromInput.err)) << words << ": " << fromInput.err;
        } else {
            EXPECT_EQ(fromInput.err, "") << words;
        }
    }
}

TEST(MosaiqSolveCli, StandardInputGivesTheResultLines) {
    const CProgramRun run = RunProgram(kTool + " -", "2 2\n1 0\n2 3\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "moves: 1\npath: L\nboard: 0 1 2 3\nsolved: yes\n");
    EXPECT_EQ(run.err, "");
}

TEST(MosaiqSolveCli, EmptyStandardInputIsBadInput) {
    for (const char* input : {"", " \n\t\r\n"}) {
        const CProgramRun run = RunProgram(kTool + " -", input);
        EXPECT_EQ(run.exitCode, 2) << "'" << input << "'";
        EXPECT_EQ(run.out, "") << "'" << input << "'";
        EXPECT_TRUE(IsOneLine(run.err)) << "'" << input << "': " << run.err;
        EXPECT_NE(run.err.find("no board on standard input"), std::string::npos) << run.err;
    }
}

} // namespace

namespace {

// --optimal prints the usual lines for a proven-shortest path.
TEST(MosaiqSolveCli, OptimalPrintsAShortestPath) {
    struct CCase {
        const char* arguments;
        int exitCode;
        const char* out;
    };
    const CCase cases[] = {
        {" --optimal 3 3 0 1 4 6 5 2 7 3 8", 0,
         "moves: 10\npath: RRDLDLURUL\nboard: 0 1 2 3 4 5 6 7 8\nsolved: yes\n"},
        {" --optimal 2 2 1 0 2 3", 0, "moves: 1\npath: L\nboard: 0 1 2 3\nsolved: yes\n"},
        {" --optimal 2 3 0 1 2 3 4 5", 0, "moves: 0\npath: \nboard: 0 1 2 3 4 5\nsolved: yes\n"},
        // Unsolvable: the usual solver's answer, as without --optimal.
        {" --optimal 2 2 0 1 3 2", 1, "moves: 0\npath: \nboard: 0 1 3 2\nsolved: no\n"},
    };
    for (const CCase& c : cases) {
        const CProgramRun run = RunProgram(kTool + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
    const CProgramRun plain = RunProgram(kTool + " 3 3 0 1 2 3 4 5 6 8 7");
    const CProgramRun optimal = RunProgram(kTool + " --optimal 3 3 0 1 2 3 4 5 6 8 7");
    EXPECT_EQ(optimal.exitCode, 1);
    EXPECT_EQ(optimal.out, plain.out);
}

// The published 15-puzzle instance 1 (Korf, 1985) at its published length, 57.
TEST(MosaiqSolveCli, OptimalAnswersAPublishedLength) {
    const CProgramRun run =
        RunProgram(kTool + " --optimal 4 4 14 13 15 7 11 12 9 5 6 0 2 1 4 8 10 3");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("moves: 57\npath: ")) << run.out;
    EXPECT_NE(run.out.find("\nsolved: yes\n"), std::string::npos) << run.out;
}

TEST(MosaiqSolveCli, OptimalReadsStandardInputAndSeeds) {
    const CProgramRun input = RunProgram(kTool + " --optimal -", "3 3\n0 1 4\n6 5 2\n7 3 8\n");
    EXPECT_EQ(input.exitCode, 0);
    EXPECT_TRUE(input.out.starts_with("moves: 10\n")) << input.out;

    const CProgramRun seed = RunProgram(kTool + " --optimal --seed 7 --size 3");
    const CProgramRun plainSeed = RunProgram(kTool + " --seed 7 --size 3");
    EXPECT_EQ(seed.exitCode, 0);
    // The same start line as the usual solve of that seed, then a path no longer.
    const std::string start = plainSeed.out.substr(0, plainSeed.out.find('\n') + 1);
    EXPECT_TRUE(start.starts_with("start: ")) << plainSeed.out;
    EXPECT_TRUE(seed.out.starts_with(start)) << seed.out;
    EXPECT_NE(seed.out.find("\nboard: 0 1 2 3 4 5 6 7 8\nsolved: yes\n"), std::string::npos);
}

// One line a seed, with the path the single-seed run gives.
TEST(MosaiqSolveCli, SeedRangePrintsOneLineEachSeed) {
    const CProgramRun range = RunProgram(kTool + " --optimal --seeds 3-5 --size 3");
    EXPECT_EQ(range.exitCode, 0);
    EXPECT_EQ(range.err, "");
    std::size_t at = 0;
    for (unsigned seed = 3; seed <= 5; ++seed) {
        const CProgramRun single =
            RunProgram(kTool + " --optimal --seed " + std::to_string(seed) + " --size 3");
        const std::size_t moves = single.out.find("moves: ");
        const std::size_t path = single.out.find("\npath: ");
        const std::size_t board = single.out.find("\nboard: ");
        ASSERT_NE(board, std::string::npos) << single.out;
        const std::string line = "seed: " + std::to_string(seed) +
                                 " moves: " + single.out.substr(moves + 7, path - moves - 7) +
                                 " path: " + single.out.substr(path + 7, board - path - 7) + "\n";
        EXPECT_EQ(range.out.substr(at, line.size()), line) << seed;
        at += line.size();
    }
    EXPECT_EQ(at, range.out.size());
}

// The figures of every seed at each size; 5 x 5 is the game's own and stays as it was.
TEST(MosaiqSolveCli, AllSeedsAtEverySize) {
    const CProgramRun five = RunProgram(kTool + " --all-seeds --size 5");
    EXPECT_EQ(five.out, "seeds: 65536 min: 4 median: 136 mean: 134.64 max: 246 unsolved: 0\n");
    for (const char* size : {"3", "4", "6"}) {
        const CProgramRun run = RunProgram(kTool + " --all-seeds --size " + size);
        EXPECT_EQ(run.exitCode, 0) << size;
        EXPECT_TRUE(run.out.starts_with("seeds: 65536 min: ")) << run.out;
        EXPECT_TRUE(run.out.ends_with(" unsolved: 0\n")) << run.out;
    }
}

// Seed boards are the ones the game builds at that size.
TEST(MosaiqSolveCli, SeedSizeGivesThatSide) {
    for (const int size : {3, 4, 6}) {
        const CProgramRun run = RunProgram(kTool + " --seed 42 --size " + std::to_string(size));
        EXPECT_EQ(run.exitCode, 0) << size;
        const std::string start = run.out.substr(0, run.out.find('\n'));
        EXPECT_EQ(std::count(start.begin(), start.end(), ' '), size * size) << start;
    }
}

// Output that cannot be written is a failure, with one line of reason.
TEST(MosaiqSolveCli, FailedWriteOfTheResultsIsAnError) {
    for (const char* arguments : {" 2 2 1 0 2 3", " --seed 7", " --optimal --seeds 0-2 --size 3",
                                  " --optimal 3 3 0 1 4 6 5 2 7 3 8", " --help", " --version"}) {
        // The braces keep the full device for the program's own output.
        const CProgramRun run = RunProgram("{ " + kTool + arguments + " >/dev/full; }");
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_TRUE(IsOneLine(run.err)) << arguments << ": " << run.err;
        EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    }
}

TEST(MosaiqSolveCli, AllSeedsWriteFailureIsAnError) {
    const CProgramRun run = RunProgram("{ " + kTool + " --all-seeds --size 3 >/dev/full; }");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
}

// Every refusal is one line of printable text: no byte of an argument reaches the
// terminal as it came.
TEST(MosaiqSolveCli, RefusalsNameTheFaultInOnePrintableLine) {
    struct CCase {
        const char* arguments;
        const char* reason;
    };
    const CCase cases[] = {
        {" -x", "unknown option '-x'"},
        {" --foo 3 3", "unknown option '--foo'"},
        {" --optimal --bogus", "unknown option '--bogus'"},
        // Bytes made by the shell's printf: an escape sequence, a newline, a byte above 126.
        {" \"$(printf '%b' '--\\033]0;owned\\007')\"", "unknown option '--\\x1b]0;owned\\x07'"},
        {" \"$(printf '%b' '--a\\nb')\"", "unknown option '--a\\nb'"},
        {" 2 2 0 1 2 \"$(printf '%b' '\\033[2J\\0351')\"", "not a number: '\\x1b[2J\\xe9'"},
        {" 2 2 0 1 2 \"$(printf 'x%.0s' $(seq 100))\"", "...'"},
        {" --optimal 6 6 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 "
         "27 28 29 30 31 32 33 34 35",
         "too large for --optimal"},
        {" --optimal --seed 1 --size 6", "too large for --optimal"},
        {" --optimal --all-seeds", "--all-seeds"},
        {" --seed 1 --size 7", "size out of range"},
        {" --seed 1 --size 2", "size out of range"},
        {" --seed 1 --size", "--size"},
        {" --size 4 3 3 0 1 2 3 4 5 6 7 8", "--size goes with"},
        {" --seeds 5-3", "backwards"},
        {" --seeds 3", "not A-B"},
        {" --seeds 0-65536", "out of range"},
        {" --seed 1 --seeds 1-2", "cannot go together"},
        {" --optimal", "no board"},
    };
    for (const CCase& c : cases) {
        const CProgramRun run = RunProgram(kTool + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        ASSERT_TRUE(IsOneLine(run.err)) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.arguments << ": " << run.err;
        for (const char ch : run.err.substr(0, run.err.size() - 1)) {
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.arguments << ": " << run.err;
        }
        EXPECT_LT(run.err.size(), 400u) << c.arguments;
    }
}

} // namespace

namespace {

// Ctrl-C ends a long search at once: the search itself stops and says so.
TEST(MosaiqSolveCli, InterruptEndsAnOptimalSearch) {
    const CProgramRun run = RunProgram(
        "timeout --preserve-status -s INT 1 " + kTool +
        " --optimal 5 5 0 24 23 22 21 20 19 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1");
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "mosaiq-solve: interrupted\n");
}

} // namespace
