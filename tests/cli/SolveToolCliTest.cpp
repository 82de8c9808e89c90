// mosaiq-solve: --help, --version, and boards read from standard input with "-".

#include "RunProgram.h"

#include "MosaiqVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTool = std::string("'") + MOSAIQ_SOLVE_PATH + "'";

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
