// mosaiq-solve: its output lines and exit codes, run as the built program.

#include "board/Board.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The build tree's mosaiq-solve.
extern const char kMosaiqSolvePath[];

namespace {

struct CRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CRun RunTool(const std::string& arguments) {
    // CTest runs the tests of this file side by side: each process has files of its own.
    const std::string stem =
        ::testing::TempDir() + "mosaiq-solve-" + std::to_string(::getpid()) + ".";
    const std::string out = stem + "out";
    const std::string err = stem + "err";
    const std::string command =
        std::string("'") + kMosaiqSolvePath + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    CRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

struct CGoodCase {
    const char* arguments;
    int exitCode;
    const char* out;
};

TEST(MosaiqSolve, PrintsTheResultLinesAndExitCode) {
    const CGoodCase cases[] = {
        {"3 3 0 1 4 6 5 2 7 3 8", 0,
         "moves: 16\npath: RDLDRULDRUURDLUL\nboard: 0 1 2 3 4 5 6 7 8\nsolved: yes\n"},
        {"2 3 0 1 2 3 4 5", 0, "moves: 0\npath: \nboard: 0 1 2 3 4 5\nsolved: yes\n"},
        // Blank not in cell 0.
        {"2 2 1 0 2 3", 0, "moves: 1\npath: L\nboard: 0 1 2 3\nsolved: yes\n"},
        {"2 2 0 1 3 2", 1, "moves: 0\npath: \nboard: 0 1 3 2\nsolved: no\n"},
        {"--all-seeds", 0, "seeds: 65536 min: 4 median: 136 mean: 134.64 max: 246 unsolved: 0\n"},
    };
    for (const CGoodCase& c : cases) {
        const CRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.out.substr(0, std::string(c.out).size()), c.out) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

TEST(MosaiqSolve, UnsolvableBoardEndsWithOnlyTwoTilesExchanged) {
    const CRun run = RunTool("3 3 0 1 2 3 4 5 6 8 7");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\nboard: 0 1 2 4 3 5 6 7 8\nsolved: no\n"), std::string::npos)
        << run.out;
}

TEST(MosaiqSolve, SeedPrintsTheShuffledBoardFirst) {
    for (unsigned seed : {0u, 4242u, 65535u}) {
        const std::vector<std::int32_t> board = ShuffledBoardFromSeed(5, seed);
        std::string start = "start:";
        for (std::int32_t tile : board) {
            start += " " + std::to_string(tile);
        }

        const CRun run = RunTool("--seed " + std::to_string(seed));

        EXPECT_EQ(run.exitCode, 0) << seed;
        EXPECT_EQ(run.out.substr(0, start.size() + 8), start + "\nmoves: ") << seed;
        EXPECT_NE(run.out.find("\nboard: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 "
                               "22 23 24\nsolved: yes\n"),
                  std::string::npos)
            << seed;
        EXPECT_EQ(run.err, "") << seed;
    }
}

// Every bad input is refused before the solver sees it: exit 2, nothing on standard
// output, one line of reason on standard error.
TEST(MosaiqSolve, RefusesBadInputWithOneLineOfReason) {
    const char* cases[] = {
        "",                        // nothing
        "3",                       // no column count
        "3 3 0 1 2 3 4 5 6 7",     // one tile short
        "3 3 0 1 2 3 4 5 6 7 8 9", // one tile too many
        "3 3 0 1 2 3 4 5 6 7 7",   // repeated
        "3 3 0 1 2 3 4 5 6 7 9",   // out of range
        "3 3 0 1 2 3 4 5 6 7 -1",  // out of range
        "3 3 0 1 2 3 4 5 6 7 x",   // not a number
        "3 3 0 1 2 3 4 5 6 7 8x",  // not a number
        "x 3 0",                   // not a number
        "1 3 0 1 2",               // side below 2
        "3 -2",                    // side below 2
        "65536 65536",             // too large to hold
        "99999999999999999999 2",  // too large to hold
        "--seed",                  // no seed
        "--seed 65536",            // out of range
        "--seed -1",               // out of range
        "--seed abc",              // not a number
        "--seed 1 2",              // wrong count
        "--all-seeds 3",           // wrong count
        "--bogus",                 // unknown option
    };
    for (const char* arguments : cases) {
        const CRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << "'" << arguments << "'";
        EXPECT_EQ(run.out, "") << "'" << arguments << "'";
        ASSERT_FALSE(run.err.empty()) << "'" << arguments << "'";
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "'" << arguments << "': " << run.err;
    }
}

} // namespace
