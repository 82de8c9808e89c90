// The program's command line and display check, before any toolkit starts.

#include "app/CommandLine.h"

#include "MosaiqVersion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using CEnvironment = std::map<std::string, std::string>;

FnGetEnv LookUpIn(const CEnvironment& environment) {
    return [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
}

struct CDisplayCase {
    std::vector<const char*> args;
    CEnvironment environment;
    bool opens;
};

TEST(CommandLine, RefusesOnlyAStartThatCannotFindADisplay) {
    const CDisplayCase cases[] = {
        {{}, {}, false},
        {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        {{}, {{"DISPLAY", ":0"}}, true},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{}, {{"WAYLAND_SOCKET", "3"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "minimal"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "wayland-egl;xcb"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, true},
        // The toolkit's own arguments, with one dash or two; the argument wins over
        // the environment.
        {{"-platform", "offscreen"}, {}, true},
        {{"--platform", "offscreen"}, {}, true},
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{"-display", ":1"}, {}, true},
        {{"-display", ":1"}, {{"QT_QPA_PLATFORM", "xcb"}}, true},
        {{"-platform"}, {}, false},
        {{"-display"}, {}, false},
        {{"offscreen"}, {}, false},
    };
    for (const CDisplayCase& c : cases) {
        std::string label;
        for (const char* arg : c.args) {
            label += std::string(arg) + " ";
        }
        for (const auto& [name, value] : c.environment) {
            label += name + "=" + value + " ";
        }
        const std::optional<std::string> reason =
            MissingDisplayReason(c.args, LookUpIn(c.environment));
        EXPECT_EQ(!reason.has_value(), c.opens) << label << (reason ? *reason : "");
        if (reason) {
            EXPECT_EQ(reason->find('\n'), std::string::npos) << label;
        }
    }
}

struct CTempFile {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
    std::string Text() {
        std::fflush(file.get());
        std::rewind(file.get());
        std::string text;
        for (int ch = 0; (ch = std::fgetc(file.get())) != EOF;) {
            text.push_back(static_cast<char>(ch));
        }
        return text;
    }
};

struct CHandled {
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

CHandled Handle(std::vector<const char*> args, const CEnvironment& environment) {
    CTempFile out;
    CTempFile err;
    CHandled handled;
    handled.exitCode =
        HandleCommandLine(args, LookUpIn(environment), out.file.get(), err.file.get());
    handled.out = out.Text();
    handled.err = err.Text();
    return handled;
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    for (const char* help : {"--help", "-h"}) {
        const CHandled handled = Handle({help}, {});
        EXPECT_EQ(handled.exitCode, 0) << help;
        EXPECT_TRUE(handled.out.starts_with("usage: mosaiq [--help | --version]")) << handled.out;
        EXPECT_NE(handled.out.find("Exit status: 0 "), std::string::npos) << handled.out;
        EXPECT_EQ(handled.err, "") << help;
    }
    // Among toolkit arguments too; the first of the two decides.
    const CHandled version = Handle({"-platform", "xcb", "--version", "--help"}, {});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "mosaiq " MOSAIQ_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLine, NoDisplayEndsWithOneLineAndExitOne) {
    const CHandled handled = Handle({}, {});
    EXPECT_EQ(handled.exitCode, 1);
    EXPECT_EQ(handled.out, "");
    EXPECT_TRUE(handled.err.starts_with("mosaiq: no display")) << handled.err;
    EXPECT_EQ(handled.err.find('\n'), handled.err.size() - 1) << handled.err;
}

TEST(CommandLine, WithADisplayTheWindowOpensAndNothingIsPrinted) {
    const CHandled handled = Handle({"-style", "fusion"}, {{"DISPLAY", ":0"}});
    EXPECT_FALSE(handled.exitCode.has_value());
    EXPECT_EQ(handled.out, "");
    EXPECT_EQ(handled.err, "");
}

} // namespace
