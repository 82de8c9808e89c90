// The program's own command line and its check for a display, both done before the
// toolkit starts: --help and --version answer without a display, and a start with no
// display at hand ends with one line on standard error instead of the toolkit's abort.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Looks up an environment variable: its value, or null when it is not set.
using FnGetEnv = std::function<const char*(const char*)>;

// Whether a local socket (a path) has a server listening on it. Left empty, every named
// display counts as one that answers.
using FnSocketAnswers = std::function<bool(const std::string& path)>;

// The socket a display name stands for, or an empty string when there is none to try: a
// Wayland display (WAYLAND_DISPLAY, under XDG_RUNTIME_DIR unless it is a path), a local X
// display (":N" or "unix:N", with or without a screen number). A remote X display ("host:N")
// has no local socket.
std::string WaylandSocketPath(const FnGetEnv& getEnv);
std::string X11SocketPath(const char* display);

// Connects to a local stream socket and closes it again: true when a server accepted. A
// name that starts with '@' is taken in the abstract namespace.
bool SocketAnswers(const std::string& path);

// An argument as a message quotes it: in single quotes, printable ASCII as it is, every
// other byte (control bytes, escape sequences, a quote, a backslash) escaped, and cut after
// its first `maxBytes` bytes (marked "..."), so that no argument can drive the terminal
// that shows the message.
constexpr std::size_t kQuotedBytes = 64;
std::string QuoteArgument(std::string_view arg, std::size_t maxBytes = kQuotedBytes);

// The first argument that looks like an option and is neither the program's (--help, -h,
// --version) nor the toolkit's own, or nothing. Arguments that are no option are left.
std::optional<std::string> UnknownOption(std::span<const char* const> args);

// Why the window cannot open, or nothing when it can (or may: only a start that is sure
// to fail is refused). The toolkit's -platform and -display arguments count as named.
std::optional<std::string> MissingDisplayReason(std::span<const char* const> args,
                                                const FnGetEnv& getEnv,
                                                const FnSocketAnswers& answers = {});

// The platform to run on when the user has named none (neither -platform nor
// QT_QPA_PLATFORM): on a Wayland session that also offers X11 (Xwayland), X11 first and
// Wayland if that fails; Wayland where only Wayland answers. Nothing when the user has
// chosen, or when the toolkit's own choice is the one wanted.
std::optional<std::string> DefaultPlatform(std::span<const char* const> args,
                                           const FnGetEnv& getEnv,
                                           const FnSocketAnswers& answers = {});

// Answers --help and --version on `out`, and reports an unknown option (exit 2) or a
// missing display (exit 1) on `err`.
// Returns the exit code to end with, or nothing to go on and open the window.
std::optional<int> HandleCommandLine(std::span<const char* const> args, const FnGetEnv& getEnv,
                                     std::FILE* out, std::FILE* err,
                                     const FnSocketAnswers& answers = {});

// The arguments split into the toolkit's (options and their values, the program's name
// first) and the picture files to open: an argument that does not start with '-' is a file,
// unless it is the value of a toolkit option that takes one ("-platform wayland"); after
// "--" every argument is a file. The pointers are argv's own.
struct ProgramArguments {
    std::vector<char*> toolkit;
    std::vector<std::string> files;
};
ProgramArguments SplitArguments(int argc, char** argv);
