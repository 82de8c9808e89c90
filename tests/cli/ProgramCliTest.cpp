// mosaiq, run as the built program with no display at hand: --help and --version answer,
// and a plain start ends with one line instead of the toolkit's abort.

#include "RunProgram.h"

#include "MosaiqVersion.h"

#include <gtest/gtest.h>

#include <string>

// The build tree's mosaiq.
extern const char kMosaiqPath[];

namespace {

// No display of any kind and no platform named, then `settings` and the program.
std::string WithoutDisplay(const std::string& settings = "") {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM " + settings +
           " '" + kMosaiqPath + "'";
}

const std::string kNoDisplay = WithoutDisplay();

TEST(MosaiqProgram, HelpAnswersWithoutADisplay) {
    const CProgramRun run = RunProgram(kNoDisplay + " --help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("usage: mosaiq ")) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(MosaiqProgram, VersionAnswersWithoutADisplay) {
    const CProgramRun run = RunProgram(kNoDisplay + " --version");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "mosaiq " MOSAIQ_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(MosaiqProgram, WithoutADisplaySaysSoInOneLineAndExitsOne) {
    for (const char* how : {"", "QT_QPA_PLATFORM=xcb"}) {
        const CProgramRun run = RunProgram(WithoutDisplay(how));
        EXPECT_EQ(run.exitCode, 1) << how;
        EXPECT_EQ(run.out, "") << how;
        EXPECT_TRUE(IsOneLine(run.err)) << how << run.err;
        EXPECT_TRUE(run.err.starts_with("mosaiq: no display")) << how << run.err;
    }
}

// Display and platform names the toolkit cannot serve: one line naming what failed and exit
// status 1, not the toolkit's several lines and an abort.
TEST(MosaiqProgram, ADisplayOrPlatformThatCannotServeEndsWithOneLineAndExitOne) {
    struct CCase {
        const char* settings;
        const char* args;
        const char* named; // what the line names
    };
    const CCase cases[] = {
        {"DISPLAY=garbage", "", "garbage"},
        {"DISPLAY=:abc", "", ":abc"},
        {"DISPLAY=:", "", ":"},
        {"DISPLAY=localhost:987", "", "localhost:987"},
        {"DISPLAY=/tmp/nosuchsock:0", "", "/tmp/nosuchsock:0"},
        {"DISPLAY=garbage", "-platform nosuch", "nosuch"},
        {"DISPLAY=garbage QT_QPA_PLATFORM=nosuch", "", "nosuch"},
        {"QT_QPA_PLATFORM=nosuch", "", "nosuch"},
    };
    for (const CCase& c : cases) {
        const std::string label = std::string(c.settings) + " " + c.args;
        const CProgramRun run =
            RunProgram("XDG_RUNTIME_DIR='" + ::testing::TempDir() + "' timeout 60 " +
                       WithoutDisplay(c.settings) + " " + c.args);
        EXPECT_EQ(run.exitCode, 1) << label;
        EXPECT_EQ(run.out, "") << label;
        EXPECT_TRUE(IsOneLine(run.err)) << label << "\n" << run.err;
        EXPECT_TRUE(run.err.starts_with("mosaiq: ")) << label << "\n" << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << label << "\n" << run.err;
    }
}

// An option neither the program nor the toolkit knows: one line naming it, printable,
// and exit status 2, before any window (the offscreen platform would open one at once).
TEST(MosaiqProgram, AnUnknownOptionEndsWithOneLineAndExitTwo) {
    struct CCase {
        const char* args;
        const char* quoted;
    };
    const CCase cases[] = {
        {"--versio", "'--versio'"},
        {"--foo", "'--foo'"},
        {"-x", "'-x'"},
        {"-style fusion --helpme", "'--helpme'"},
        {"\"$(printf '\\055-\\033]0;owned\\007')\"", "'--\\x1b]0;owned\\x07'"},
    };
    for (const CCase& c : cases) {
        const CProgramRun run =
            RunProgram("timeout 60 " + WithoutDisplay("QT_QPA_PLATFORM=offscreen") + " " + c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_TRUE(IsOneLine(run.err)) << c.args << "\n" << run.err;
        EXPECT_EQ(run.err, std::string("mosaiq: unknown option ") + c.quoted + " (try --help)\n")
            << c.args;
    }
}

} // namespace
