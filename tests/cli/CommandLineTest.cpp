// The program's command line and display check, before any toolkit starts.

#include "app/CommandLine.h"

#include "MosaiqVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using CEnvironment = std::map<std::string, std::string>;

// The returned function keeps a reference to the map and hands out pointers into it, so both are
// good only while the map lives unchanged. Like getenv, it gives null for a name that is not set,
// but an empty string for one set to nothing, so cases can tell the two apart.
FnGetEnv LookUpIn(const CEnvironment& environment) {
    return [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
}

// "ARG ... NAME=VALUE ..." for a case's failure message.
std::string CaseLabel(const std::vector<const char*>& args, const CEnvironment& environment) {
    std::string label;
    for (const char* arg : args) {
        label += std::string(arg) + " ";
    }
    // The map yields names in sorted order, so a label does not depend on how the case lists its
    // variables.
    for (const auto& [name, value] : environment) {
        label += name + "=" + value + " ";
    }
    return label;
}

struct CDisplayCase {
    std::vector<const char*> args;
    CEnvironment environment;
    // True when MissingDisplayReason is expected to give no reason.
    bool opens;
};

// No socket check is passed here, and the expected results count a display as found once it is
// named: ':0' opens whether or not a server runs on the testing machine.
TEST(CommandLine, RefusesOnlyAStartThatCannotFindADisplay) {
    // A platform setting is a list split at semicolons, and one usable entry is enough:
    // 'xcb;offscreen' opens without any display because offscreen needs none. xcb needs DISPLAY
    // and wayland needs a Wayland display, so naming one platform makes the other's variable
    // useless. Variables set to nothing count as not set, and an option that lacks its value names
    // nothing.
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
        const std::string label = CaseLabel(c.args, c.environment);
        const std::optional<std::string> reason =
            MissingDisplayReason(c.args, LookUpIn(c.environment));
        EXPECT_EQ(!reason.has_value(), c.opens) << label << (reason ? *reason : "");
        if (reason) {
            // The reason is printed as a single line, so it must not bring a newline of its own.
            EXPECT_EQ(reason->find('\n'), std::string::npos) << label;
        }
    }
}

// Displays that are named but have no server: the same refusal, saying which one is silent.
// Only the sockets in `live` answer.
TEST(CommandLine, ANamedDisplayThatDoesNotAnswerCountsAsNone) {
    // One Wayland socket and X display 0. Display ':5' would be X5 in the same folder, which is
    // not listed, so it is silent.
    const std::vector<std::string> live = {"/run/user/7/wayland-0", "/tmp/.X11-unix/X0"};
    // Answering from the list keeps the results apart from the displays that the testing machine
    // really has.
    const FnSocketAnswers answers = [&live](const std::string& path) {
        return std::find(live.begin(), live.end(), path) != live.end();
    };
    struct CCase {
        std::vector<const char*> args;
        CEnvironment environment;
        bool opens;
        // Left empty where the window opens, since there is no reason to search then.
        const char* says; // part of the reason given
    };
    // One display that answers is enough: wayland-1 is silent, but with DISPLAY ':0' beside it the
    // window opens. Once QT_QPA_PLATFORM names wayland, that same X display no longer helps. A
    // display given as an argument replaces the one in the environment, so '-display :5' is
    // refused although ':0' answers. With offscreen a silent display does not matter.
    const CCase cases[] = {
        {{}, {{"DISPLAY", ":0"}}, true, ""},
        {{}, {{"DISPLAY", ":0.1"}}, true, ""},
        {{}, {{"DISPLAY", "unix:0"}}, true, ""},
        {{}, {{"DISPLAY", ":5"}}, false, "DISPLAY ':5' does not answer"},
        {{"-display", ":5"}, {{"DISPLAY", ":0"}}, false, "DISPLAY ':5'"},
        // A remote X display cannot be tried here: the toolkit is left to it.
        {{}, {{"DISPLAY", "far.example:0"}}, true, ""},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/7"}}, true, ""},
        {{}, {{"WAYLAND_DISPLAY", "/run/user/7/wayland-0"}}, true, ""},
        {{},
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
         false,
         "WAYLAND_DISPLAY 'wayland-1' does not answer at '/run/user/7/wayland-1'"},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false, "XDG_RUNTIME_DIR is not set"},
        // Names are quoted as printable text: no byte of them reaches the terminal.
        {{},
         {{"WAYLAND_DISPLAY", "/tmp/w\x1b]0;x\a\n"}},
         false,
         "WAYLAND_DISPLAY '/tmp/w\\x1b]0;x\\x07\\n' does not answer at '/tmp/w\\x1b]0;x\\x07\\n'"},
        {{},
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", "/run/user/7"}, {"DISPLAY", ":0"}},
         true,
         ""},
        {{},
         {{"QT_QPA_PLATFORM", "wayland"},
          {"WAYLAND_DISPLAY", "wayland-1"},
          {"XDG_RUNTIME_DIR", "/run/user/7"},
          {"DISPLAY", ":0"}},
         false,
         "platform 'wayland', WAYLAND_DISPLAY 'wayland-1' does not answer"},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":5"}}, true, ""},
    };
    for (const CCase& c : cases) {
        const std::string label = CaseLabel(c.args, c.environment);
        const std::optional<std::string> reason =
            MissingDisplayReason(c.args, LookUpIn(c.environment), answers);
        EXPECT_EQ(!reason.has_value(), c.opens) << label << (reason ? *reason : "");
        if (reason) {
            // Looks for a part only, so the text around it may change without breaking the case.
            EXPECT_NE(reason->find(c.says), std::string::npos) << label << *reason;
        }
    }
}

// With no platform named, a Wayland session that also offers X11 runs the window through
// X11 (Wayland as the fallback), one with Wayland only on Wayland; a named platform, or an
// X11-only desktop, is left as it is.
TEST(CommandLine, DefaultPlatformPrefersX11OnAWaylandSessionThatOffersIt) {
    // Only wayland-0 under /run/user/7 and X display 0 answer, so each case sets which of them it
    // can reach through its variables.
    const FnSocketAnswers answers = [](const std::string& path) {
        return path == "/run/user/7/wayland-0" || path == "/tmp/.X11-unix/X0";
    };
    struct CCase {
        std::vector<const char*> args;
        CEnvironment environment;
        // Empty when no default is to be set and the toolkit's own choice or the user's setting
        // stands.
        std::optional<std::string> platform;
    };
    const CEnvironment wayland = {{"WAYLAND_DISPLAY", "wayland-0"},
                                  {"XDG_RUNTIME_DIR", "/run/user/7"}};
    // Adds the Wayland variables to a case's own. The map is taken by value, and insert keeps a
    // name that is already there, so a case's own setting wins.
    auto with = [&wayland](CEnvironment more) {
        more.insert(wayland.begin(), wayland.end());
        return more;
    };
    // The WAYLAND_SOCKET case expects wayland although neither answering path belongs to it: that
    // variable hands over an open connection, which has no path to try.
    const CCase cases[] = {
        {{}, with({{"DISPLAY", ":0"}}), "xcb;wayland"},
        {{}, wayland, "wayland"},
        {{}, with({{"DISPLAY", ":5"}}), "wayland"}, // an X server that does not answer
        {{}, {{"WAYLAND_SOCKET", "3"}}, "wayland"},
        {{}, {{"DISPLAY", ":0"}}, std::nullopt},
        {{}, {}, std::nullopt},
        {{}, with({{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}), std::nullopt},
        {{}, with({{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}}), std::nullopt},
        {{"-platform", "wayland"}, with({{"DISPLAY", ":0"}}), std::nullopt},
        {{"--platform", "offscreen"}, wayland, std::nullopt},
        // An empty setting names nothing.
        {{}, with({{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}), "xcb;wayland"},
    };
    for (const CCase& c : cases) {
        const std::string label = CaseLabel(c.args, c.environment);
        EXPECT_EQ(DefaultPlatform(c.args, LookUpIn(c.environment), answers), c.platform) << label;
    }
}

TEST(CommandLine, DisplayNamesMapToTheirSockets) {
    // Only the display number goes into the path; the screen after the dot is dropped, so ':12.1'
    // gives X12.
    EXPECT_EQ(X11SocketPath(":0"), "/tmp/.X11-unix/X0");
    EXPECT_EQ(X11SocketPath(":12.1"), "/tmp/.X11-unix/X12");
    EXPECT_EQ(X11SocketPath("unix:3"), "/tmp/.X11-unix/X3");
    // An empty path stands for a display without a local socket: another host, or a name with no
    // number after the colon. 'localhost:10.0' is among them, as a host name means a network
    // connection.
    for (const char* none : {"", "host:0", ":", ":x", "localhost:10.0"}) {
        EXPECT_EQ(X11SocketPath(none), "") << none;
    }
    // A null name, as from an unset variable, is treated like an empty one.
    EXPECT_EQ(X11SocketPath(nullptr), "");
    // A relative name is joined to XDG_RUNTIME_DIR, while one that starts with a slash is used as
    // it stands and does not need that variable.
    const CEnvironment relative = {{"WAYLAND_DISPLAY", "wl"}, {"XDG_RUNTIME_DIR", "/run/u"}};
    EXPECT_EQ(WaylandSocketPath(LookUpIn(relative)), "/run/u/wl");
    const CEnvironment absolute = {{"WAYLAND_DISPLAY", "/tmp/wl"}};
    EXPECT_EQ(WaylandSocketPath(LookUpIn(absolute)), "/tmp/wl");
    EXPECT_EQ(WaylandSocketPath(LookUpIn({})), "");
}

// A real socket: it answers while a server listens on it, and not once it is gone.
TEST(CommandLine, SocketAnswersOnlyWhileAServerListens) {
    // mkdtemp writes the unique part over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/mosaiq-socket-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/display";
    // Nothing has been bound yet, so not even the socket's file exists.
    EXPECT_FALSE(SocketAnswers(path));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts out all zero and the copy stops one byte short of the end, so the path
    // stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // From here a client can connect without any accept call: the kernel completes the connection
    // and keeps it in the queue. This lets one thread play both server and client.
    ASSERT_EQ(::listen(server, 4), 0);
    EXPECT_TRUE(SocketAnswers(path));
    ::close(server);
    EXPECT_FALSE(SocketAnswers(path)); // the file is left, nobody listens
    ::unlink(path.c_str());
    ::rmdir(folder);
    EXPECT_FALSE(SocketAnswers(""));
    // 201 characters do not fit in sun_path, and such a path is expected to count as silent.
    EXPECT_FALSE(SocketAnswers("/" + std::string(200, 'x')));
}

// A server in another file system (a container that does not share /tmp/.X11-unix)
// answers only on its abstract name: that is a display that answers.
TEST(CommandLine, AnX11ServerThatAnswersOnlyOnItsAbstractSocketIsUsed) {
    // The leading '@' marks an abstract name. The plain path for display 4 stays silent here, so
    // the first check below passes only if the abstract name is tried as well.
    const FnSocketAnswers abstractOnly = [](const std::string& path) {
        return path == "@/tmp/.X11-unix/X4";
    };
    const CEnvironment environment = {{"DISPLAY", ":4"}};
    EXPECT_EQ(MissingDisplayReason({}, LookUpIn(environment), abstractOnly), std::nullopt);
    const CEnvironment other = {{"DISPLAY", ":5"}};
    // Display 5 answers under neither name, which shows that the abstract name must match the
    // display's number.
    EXPECT_NE(MissingDisplayReason({}, LookUpIn(other), abstractOnly), std::nullopt);

    // And a real abstract socket, as the X library reaches it.
    const std::string name = "@mosaiq-test-" + std::to_string(::getpid());
    // No server is bound yet. The process id in the name keeps two runs at the same time from
    // meeting on one socket, as abstract names have no folder to separate them.
    EXPECT_FALSE(SocketAnswers(name));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Skips the '@' and leaves the first byte of sun_path at zero, which is what makes a name
    // abstract on Linux.
    std::memcpy(address.sun_path + 1, name.data() + 1, name.size() - 1);
    // An abstract name has no terminator: its length alone says where it ends. The zero byte takes
    // the place of the '@', so name.size() bytes are counted. Passing sizeof address, as for a
    // path, would make the trailing zeros part of the name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    EXPECT_TRUE(SocketAnswers(name));
    EXPECT_FALSE(SocketAnswers(name + "x")); // the exact name, not a prefix
    ::close(server);
    // An abstract name vanishes with its socket, so there is no file to remove afterwards.
    EXPECT_FALSE(SocketAnswers(name));
    // A bare '@' has no name behind it.
    EXPECT_FALSE(SocketAnswers("@"));
}

TEST(CommandLine, UnknownOptionsAreFoundAndTheToolkitsAreLeft) {
    struct CCase {
        std::vector<const char*> args;
        // The first argument that is not known, exactly as typed; empty if there is none.
        std::optional<std::string> unknown;
    };
    // An option that takes a value uses up the next argument, so '--foo' after '-qwindowtitle' is
    // not looked at as an option. Names must match whole: '-platformx' is unknown, and so is
    // '-reverse=1', while '-style=fusion' passes. A lone '-' and plain file names are not options.
    const CCase cases[] = {
        {{}, std::nullopt},
        {{"--help"}, std::nullopt},
        {{"-platform", "offscreen", "--display", ":0", "-reverse"}, std::nullopt},
        {{"-style=fusion", "-qwindowtitle", "--foo"}, std::nullopt}, // a title, not an option
        {{"picture.bmp", "-"}, std::nullopt},
        {{"--versio"}, "--versio"},
        {{"--foo", "--bar"}, "--foo"},
        {{"-platform", "xcb", "-x"}, "-x"},
        {{"--"}, std::nullopt},                                // ends the options
        {{"--", "--foo", "-x"}, std::nullopt},                 // files after it
        {{"--foo", "--", "picture.png"}, "--foo"},
        {{"-platformx"}, "-platformx"},
        {{"-reverse=1"}, "-reverse=1"},
        {{"-h2"}, "-h2"},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(UnknownOption(c.args), c.unknown) << CaseLabel(c.args, {});
    }
}

TEST(CommandLine, ArgumentsAreQuotedAsPrintableText) {
    struct CCase {
        std::string arg;
        std::string quoted;
    };
    // Quotes and backslashes gain a backslash; tab, newline, return and the zero byte get their
    // short forms; other bytes outside printable ASCII become \x and two hex digits, one byte at a
    // time, so a two-byte UTF-8 letter gives two escapes. The case with a zero byte states its
    // length of 7, since a plain literal would stop at that byte.
    const CCase cases[] = {
        {"--foo", "'--foo'"},
        {"", "''"},
        {"a'b\\c", "'a\\'b\\\\c'"},
        {"\x1b[2J\x1b]0;title\x07", "'\\x1b[2J\\x1b]0;title\\x07'"},
        {"tab\tnl\ncr\r", "'tab\\tnl\\ncr\\r'"},
        {std::string("nul\0end", 7), "'nul\\0end'"},
        {"\x7f\x9b\xc3\xa9", "'\\x7f\\x9b\\xc3\\xa9'"},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(QuoteArgument(c.arg), c.quoted);
    }
    // A long argument is cut: the message stays one short line.
    const std::string quoted = QuoteArgument(std::string(10000, '\x1b'));
    // Each of these bytes is written as four characters, so uncut the text would run past 40000.
    EXPECT_LT(quoted.size(), 400u);
    // The closing quote comes after the dots, so a cut argument still has both its quotes.
    EXPECT_TRUE(quoted.ends_with("...'")) << quoted;
}

struct CTempFile {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
    // C requires a flush or a reposition between writing and reading one stream, so both come
    // first; reading then starts at the first byte written.
    std::string Text() {
        std::fflush(file.get());
        std::rewind(file.get());
        std::string text;
        // ch is an int because a char could not tell the byte 0xff from EOF.
        for (int ch = 0; (ch = std::fgetc(file.get())) != EOF;) {
            text.push_back(static_cast<char>(ch));
        }
        return text;
    }
};

// What one call of HandleCommandLine left behind. An empty exitCode means the program goes on to
// open its window.
struct CHandled {
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

// Gives each stream a file of its own, so a test can tell where a message went. The texts are read
// before the return, when both files are closed and vanish.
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
        // The environment is empty, so an answer with status 0 shows that help is handled ahead of
        // the display check.
        const CHandled handled = Handle({help}, {});
        EXPECT_EQ(handled.exitCode, 0) << help;
        EXPECT_TRUE(handled.out.starts_with("usage: mosaiq [--help | --version]")) << handled.out;
        EXPECT_NE(handled.out.find("Exit status: 0 "), std::string::npos) << handled.out;
        EXPECT_EQ(handled.err, "") << help;
    }
    // Among toolkit arguments too; the first of the two decides.
    const CHandled version = Handle({"-platform", "xcb", "--version", "--help"}, {});
    // 'xcb' is the value of '-platform', and '--version' stands before '--help'. The whole output
    // is compared, so no help text may follow the version line.
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "mosaiq " MOSAIQ_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLine, NoDisplayEndsWithOneLineAndExitOne) {
    const CHandled handled = Handle({}, {});
    EXPECT_EQ(handled.exitCode, 1);
    EXPECT_EQ(handled.out, "");
    EXPECT_TRUE(handled.err.starts_with("mosaiq: no display")) << handled.err;
    // The first newline is also the last character, so there is exactly one line. With no text
    // both sides would be npos, so the check above is the one that demands a message.
    EXPECT_EQ(handled.err.find('\n'), handled.err.size() - 1) << handled.err;
}

TEST(CommandLine, WithADisplayTheWindowOpensAndNothingIsPrinted) {
    const CHandled handled = Handle({"-style", "fusion"}, {{"DISPLAY", ":0"}});
    // No exit code means that startup continues.
    EXPECT_FALSE(handled.exitCode.has_value());
    EXPECT_EQ(handled.out, "");
    EXPECT_EQ(handled.err, "");
}

TEST(CommandLine, AnUnknownOptionEndsWithOneLineAndExitTwo) {
    // A display is given so that the option alone can end the start; status 2 sets this apart from
    // the 1 for a missing display.
    const CHandled handled = Handle({"--versio"}, {{"DISPLAY", ":0"}});
    EXPECT_EQ(handled.exitCode, 2);
    EXPECT_EQ(handled.out, "");
    EXPECT_EQ(handled.err, "mosaiq: unknown option '--versio' (try --help)\n");
}

} // namespace

namespace {

TEST(SplitArguments, OptionsGoToTheToolkitAndEverythingElseIsAPictureFile) {
    struct Case {
        std::vector<std::string> args; // after the program's name
        // Without the program's name, which the loop below puts in front.
        std::vector<std::string> toolkit;
        std::vector<std::string> files;
    };
    // The first '--' is dropped and all after it are files, even '--help' or a second '--'. The
    // value of '-platform' or '--display' stays with its option, so 'wayland' is not taken for a
    // picture. A lone '-' goes to the toolkit, and so does an option at the end that lacks its
    // value.
    const Case cases[] = {
        {{}, {}, {}},
        {{"a.png", "b.jpg"}, {}, {"a.png", "b.jpg"}},
        {{"-platform", "wayland", "a.png"}, {"-platform", "wayland"}, {"a.png"}},
        {{"--display", ":3", "-reverse", "a.png"}, {"--display", ":3", "-reverse"}, {"a.png"}},
        {{"-style=fusion", "photo"}, {"-style=fusion"}, {"photo"}},
        {{"a.png", "--", "-platform", "--", "--help"}, {}, {"a.png", "-platform", "--", "--help"}},
        {{"-", "-x"}, {"-", "-x"}, {}},
        {{"-platform"}, {"-platform"}, {}},
    };
    for (const Case& c : cases) {
        // argv will point into these strings, so the vector must be complete before the pointers
        // are taken; growing it later could move them.
        std::vector<std::string> storage = {"mosaiq"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& arg : storage) {
            argv.push_back(arg.data());
        }
        const ProgramArguments split = SplitArguments(static_cast<int>(argv.size()), argv.data());
        std::vector<std::string> toolkit(split.toolkit.begin(), split.toolkit.end());
        // The toolkit's list keeps the program's name as its first entry, just as argv does.
        std::vector<std::string> expected = {"mosaiq"};
        expected.insert(expected.end(), c.toolkit.begin(), c.toolkit.end());
        std::string label;
        for (const std::string& arg : c.args) {
            label += arg + " ";
        }
        EXPECT_EQ(toolkit, expected) << label;
        EXPECT_EQ(split.files, c.files) << label;
    }
    // A file named like an option, after "--", is no request for help.
    const char* afterEnd[] = {"--", "--help"};
    // One file serves as both streams, since only the exit status is checked here.
    std::FILE* out = std::tmpfile();
    // The lookup finds no variable, while the socket check says yes to every path, so the refusal
    // comes from no display being named. Status 1 and not 0 shows that '--help' after '--' was
    // passed over.
    EXPECT_EQ(HandleCommandLine(
                  afterEnd, [](const char*) { return nullptr; }, out, out,
                  [](const std::string&) { return true; }),
              std::optional<int>(1));
    std::fclose(out);
}

} // namespace
