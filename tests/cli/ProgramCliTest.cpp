// mosaiq, run as the built program with no display at hand: --help and --version answer,
// and a plain start ends with one line instead of the toolkit's abort.

#include "RunProgram.h"

#include "MosaiqVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// No display of any kind and no platform named, then `settings` and the program.
std::string WithoutDisplay(const std::string& settings = "") {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM " + settings +
           " '" + MOSAIQ_PATH + "'";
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

} // namespace
