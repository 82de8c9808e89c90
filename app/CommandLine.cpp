/*
 * Decides, before the toolkit starts, whether the program answers on the terminal, refuses to
 * start, or goes on to open its window. HandleCommandLine is the gate: it combines the option
 * check, the help and version replies and the display check into one exit code or none.
 * MissingDisplayReason and DefaultPlatform both draw on the record that LookAtDisplays builds, so
 * the refusal and the choice of platform follow the same rules. UnknownOption and SplitArguments
 * share one table of options that consume the next argument, and so agree on what is a value and
 * what is a file. The environment and the socket probe come in as functions, and nothing is kept
 * between calls.
 */
#include "app/CommandLine.h"

#include "MosaiqVersion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A raw string, so its line breaks and spacing print exactly as they stand. The exit statuses it
// promises are the ones HandleCommandLine returns and have to change together with it.
const char kHelp[] = R"(usage: mosaiq [--help | --version] [toolkit options] [--] [FILE...]

Opens the Mosaiq puzzle window: one of nine pictures cut into a 5 x 5 sliding-tile
puzzle, shuffled, and solved by the program itself, move by move.

Each FILE is a picture of your own (PNG, JPEG, BMP, GIF, WebP or TIFF): it joins the
picture list after the nine, and the first of them is shown (and, with Auto-Run, solved)
first. A file that cannot be read is named on standard error with the reason, and in a
message box once the window is up. Arguments after -- are all files.

  -h, --help   print this help and exit
  --version    print the version and exit

The toolkit's own options go to it, for example -platform NAME or -display DISPLAY;
any other option is refused.
The window needs a display: DISPLAY (X11) or WAYLAND_DISPLAY, or a platform that
needs none, such as QT_QPA_PLATFORM=offscreen. On a Wayland session that also offers
X11 (Xwayland) the window opens through X11 unless a platform is named: use
-platform wayland (or QT_QPA_PLATFORM=wayland) to open it on Wayland itself.

Exit status: 0 when the window is closed; 1 when there is no display to open it on;
2 for an option neither mosaiq nor the toolkit knows.
)";

// A variable that is set but empty counts as not set throughout.
bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// The toolkit reads its options with one dash or two.
bool IsToolkitOption(std::string_view arg, std::string_view name) {
    // Dropping one dash reduces both spellings to one: "--platform" and "-platform" both end up
    // compared as "platform", while "---platform" still carries a dash and does not match.
    if (arg.starts_with("--")) {
        arg.remove_prefix(1);
    }
    return arg.starts_with('-') && arg.substr(1) == name;
}

// The toolkit's own options (Qt's common ones and its X11 platform's), with one dash or
// two, besides those that take the next argument as their value (below): those that take
// none, and those that take their value after '=' (-style=fusion).
constexpr std::string_view kToolkitFlags[] = {"reverse",     "widgetcount", "sync",
                                              "testability", "nograb",      "dograb"};
// style and stylesheet are also in the table of options that take the next argument, so "-style
// fusion" and "-style=fusion" are both accepted. The other names here pass only with '='.
constexpr std::string_view kToolkitOptionsWithEquals[] = {"style", "stylesheet", "qmljsdebugger",
                                                          "fontengine", "dialogs"};

template <std::size_t N> bool Contains(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The value of the last `name VALUE` pair, as the toolkit takes it.
const char* ToolkitValue(std::span<const char* const> args, std::string_view name) {
    const char* value = nullptr;
    // The bound leaves out a name that comes last with no value after it. Stepping over the value
    // keeps it from being read as a name in its turn, and a later pair overwrites an earlier one.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (IsToolkitOption(args[i], name)) {
            value = args[++i];
        }
    }
    return value;
}

// The toolkit's options that take the next argument as their value.
// clang-format off
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
    "display", "geometry", "title", "icon", "name", "visual", "fn", "font",
    "bg", "background", "fg", "foreground", "btn", "button", "im", "inputstyle", "ncols",
    "cmap",
};
// clang-format on

bool TakesValue(std::string_view arg) {
    return std::any_of(std::begin(kToolkitOptionsWithValue), std::end(kToolkitOptionsWithValue),
                       [&](std::string_view name) { return IsToolkitOption(arg, name); });
}

} // namespace

// With "mosaiq -platform wayland a.png -- -b.png" the toolkit gets "mosaiq", "-platform" and
// "wayland", and the files are "a.png" and "-b.png". The "--" itself goes to neither.
ProgramArguments SplitArguments(int argc, char** argv) {
    ProgramArguments split;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The program's name goes to the toolkit before any other test, since without a leading
        // dash it would be taken for a picture file.
        if (i == 0) {
            split.toolkit.push_back(argv[i]);
        } else if (optionsEnded || !arg.starts_with('-')) {
            split.files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else {
            split.toolkit.push_back(argv[i]);
            // The value is taken along unexamined, so one that starts with '-' stays with its
            // option. An option at the very end simply goes alone.
            if (TakesValue(arg) && i + 1 < argc) {
                split.toolkit.push_back(argv[++i]);
            }
        }
    }
    return split;
}

std::string QuoteArgument(std::string_view arg, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "'";
    for (std::size_t i = 0; i < arg.size(); ++i) {
        // Tested before the byte is added, so an argument of exactly maxBytes bytes is shown whole
        // and without the dots. The limit counts bytes of the argument, not of the escaped text,
        // which can be up to four times as long.
        if (i == maxBytes) {
            quoted += "...";
            break;
        }
        // Unsigned, because a plain char may be negative for bytes from 0x80 up, which would spoil
        // both the range test and the index into kHex.
        const auto byte = static_cast<unsigned char>(arg[i]);
        switch (byte) {
        case '\\':
            quoted += "\\\\";
            break;
        case '\'':
            quoted += "\\'";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\0':
            quoted += "\\0";
            break;
        default:
            if (byte >= 0x20 && byte < 0x7f) {
                quoted += static_cast<char>(byte);
            } else {
                // Two hex digits, high half first: the escape byte 0x1b becomes \x1b. Bytes of
                // UTF-8 characters are written this way too, one by one.
                quoted += "\\x";
                quoted += kHex[byte >> 4];
                quoted += kHex[byte & 0xf];
            }
        }
    }
    return quoted + "'";
}

std::optional<std::string> UnknownOption(std::span<const char* const> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--") {
            break; // files only from here on
        }
        if (arg.size() < 2 || arg[0] != '-') {
            continue; // not an option: the toolkit leaves it, and so does the program
        }
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            continue;
        }
        std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        // Skipping the value here mirrors SplitArguments; otherwise a value such as "-5" would be
        // reported as an unknown option.
        if (Contains(kToolkitOptionsWithValue, name)) {
            ++i; // the value, whatever it looks like
            continue;
        }
        if (Contains(kToolkitFlags, name)) {
            continue;
        }
        // Only the part before the first '=' is looked up: "-style=fusion" passes as "style",
        // while "-display=:1" is refused because display takes its value as a separate argument.
        if (const std::size_t equals = name.find('=');
            equals != std::string_view::npos &&
            Contains(kToolkitOptionsWithEquals, name.substr(0, equals))) {
            continue;
        }
        return std::string(arg);
    }
    return std::nullopt;
}

// WAYLAND_DISPLAY=wayland-0 with XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/wayland-0. A
// relative name without a runtime folder gives an empty string.
std::string WaylandSocketPath(const FnGetEnv& getEnv) {
    const char* name = getEnv("WAYLAND_DISPLAY");
    if (!IsSet(name)) {
        return "";
    }
    if (name[0] == '/') {
        return name;
    }
    const char* runtime = getEnv("XDG_RUNTIME_DIR");
    return IsSet(runtime) ? std::string(runtime) + "/" + name : std::string();
}

std::string X11SocketPath(const char* display) {
    if (!IsSet(display)) {
        return "";
    }
    std::string_view name = display;
    // Four characters, not five: the colon stays, so "unix:0" and ":0" go through the same test
    // below.
    if (name.starts_with("unix:")) {
        name.remove_prefix(4);
    }
    if (!name.starts_with(':')) {
        return ""; // a host's display, reached over the network
    }
    name.remove_prefix(1);
    // The screen number is cut off because all screens of a display share one socket: ":0.1" gives
    // /tmp/.X11-unix/X0. Without a dot, find returns npos and the whole rest is taken.
    const std::string_view number = name.substr(0, name.find('.'));
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return "";
    }
    return "/tmp/.X11-unix/X" + std::string(number);
}

bool SocketAnswers(const std::string& path) {
    sockaddr_un address{};
    // The path has to fit together with its terminating NUL, which the copy below includes. A lone
    // "@" names nothing to connect to.
    if (path.empty() || path == "@" || path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // For a path the full structure size will do, since the name ends at its NUL. An abstract name
    // has no terminator and every byte within the length counts, so it needs the exact length set
    // below.
    socklen_t length = sizeof address;
    if (path[0] == '@') {
        // An abstract name: a leading NUL, and exactly the name's bytes after it.
        address.sun_path[0] = '\0';
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return accepted;
}

namespace {

// What the environment and the arguments offer, each display only when it answers (or
// when nobody asks).
struct Displays {
    // Also true without a probe when the display has no local socket to try, such as "host:0".
    bool x11 = false;
    bool wayland = false;
    std::string silent;          // "DISPLAY ':3' does not answer", empty when every named one does
    // Borrowed from the arguments or from what getEnv returned, not a copy.
    const char* named = nullptr; // the platform the user named, or null
};

Displays LookAtDisplays(std::span<const char* const> args, const FnGetEnv& getEnv,
                        const FnSocketAnswers& answers) {
    Displays found;
    // The -display argument outranks the DISPLAY variable, which is read only when the argument is
    // absent or empty.
    const char* display = ToolkitValue(args, "display");
    if (!IsSet(display)) {
        display = getEnv("DISPLAY");
    }
    if (IsSet(display)) {
        const std::string socket = X11SocketPath(display);
        // The X library tries the abstract name first: a server in another file system
        // (a container that does not share /tmp/.X11-unix) answers only there.
        found.x11 = !answers || socket.empty() || answers("@" + socket) || answers(socket);
        if (!found.x11) {
            found.silent = "DISPLAY " + QuoteArgument(display) + " does not answer";
        }
    }
    // WAYLAND_SOCKET hands over a connection that is already open, so there is no name to probe
    // and WAYLAND_DISPLAY is not looked at.
    if (IsSet(getEnv("WAYLAND_SOCKET"))) {
        found.wayland = true;
    } else if (const char* name = getEnv("WAYLAND_DISPLAY"); IsSet(name)) {
        const std::string socket = WaylandSocketPath(getEnv);
        // Unlike X11, an empty path counts as no answer when there is a probe: it means a relative
        // name without XDG_RUNTIME_DIR, which leads nowhere.
        found.wayland = !answers || (!socket.empty() && answers(socket));
        if (!found.wayland) {
            found.silent +=
                std::string(found.silent.empty() ? "" : ", ") + "WAYLAND_DISPLAY " +
                QuoteArgument(name) + " does not answer" +
                (socket.empty() ? " (XDG_RUNTIME_DIR is not set)" : " at " + QuoteArgument(socket));
        }
    }
    found.named = ToolkitValue(args, "platform");
    if (!IsSet(found.named)) {
        found.named = getEnv("QT_QPA_PLATFORM");
    }
    // An empty name becomes null, so callers need only the null test.
    if (!IsSet(found.named)) {
        found.named = nullptr;
    }
    return found;
}

} // namespace

std::optional<std::string> MissingDisplayReason(std::span<const char* const> args,
                                                const FnGetEnv& getEnv,
                                                const FnSocketAnswers& answers) {
    const Displays found = LookAtDisplays(args, getEnv, answers);
    const bool x11 = found.x11;
    const bool wayland = found.wayland;
    if (found.named == nullptr) {
        if (x11 || wayland) {
            return std::nullopt;
        }
        // With nothing in silent and neither display found, no display was named at all, which is
        // what the last message says.
        if (!found.silent.empty()) {
            return "no display to open the window on (" + found.silent + ")";
        }
        return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    // A list such as "wayland;xcb" is tried in order; each entry may carry options after
    // a colon ("offscreen:fontengine=freetype"). Only X11 and Wayland need a display;
    // any other platform (offscreen, minimal, eglfs, vnc, ...) is left to the toolkit.
    const std::string_view list = found.named;
    std::size_t at = 0;
    while (at <= list.size()) {
        // Clamping npos to the list's size makes the last entry end there, and the step past it
        // then ends the loop. For "wayland;xcb" with only X11 answering, "wayland" fails, at
        // becomes 8, and "xcb" is accepted.
        const std::size_t end = std::min(list.find(';', at), list.size());
        std::string_view entry = list.substr(at, end - at);
        entry = entry.substr(0, entry.find(':'));
        const bool usable = entry == "xcb" ? x11 : entry.starts_with("wayland") ? wayland : true;
        if (usable) {
            return std::nullopt;
        }
        at = end + 1;
    }
    if (!found.silent.empty()) {
        return "no display to open the window on (platform " + QuoteArgument(list) + ", " +
               found.silent + ")";
    }
    // Reached only when no named display stayed silent, so a false flag here means that the
    // display was not set.
    return "no display to open the window on (platform " + QuoteArgument(list) + ", DISPLAY " +
           (x11 ? "set" : "not set") + ", WAYLAND_DISPLAY " + (wayland ? "set" : "not set") + ")";
}

std::optional<std::string> DefaultPlatform(std::span<const char* const> args,
                                           const FnGetEnv& getEnv, const FnSocketAnswers& answers) {
    const Displays found = LookAtDisplays(args, getEnv, answers);
    // Without an answering Wayland display there is nothing to steer, and the toolkit's own choice
    // stands.
    if (found.named != nullptr || !found.wayland) {
        return std::nullopt;
    }
    return found.x11 ? "xcb;wayland" : "wayland";
}

std::optional<int> HandleCommandLine(std::span<const char* const> args, const FnGetEnv& getEnv,
                                     std::FILE* out, std::FILE* err,
                                     const FnSocketAnswers& answers) {
    // Comes first, so "--help --bogus" reports the unknown option and ends with 2 instead of
    // printing the help.
    if (const std::optional<std::string> unknown = UnknownOption(args)) {
        std::fprintf(err, "mosaiq: unknown option %s (try --help)\n",
                     QuoteArgument(*unknown).c_str());
        return 2;
    }
    for (const std::string_view arg : args) {
        if (arg == "--") {
            break; // files from here on
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, out);
            // The text may still sit in the buffer after fputs, so a full disk or a similar
            // failure shows only at the flush and turns the exit code into 1.
            return std::fflush(out) == 0 ? 0 : 1;
        }
        if (arg == "--version") {
            std::fputs("mosaiq " MOSAIQ_VERSION "\n", out);
            return std::fflush(out) == 0 ? 0 : 1;
        }
    }
    // Comes after the loop so that help and version work without a display.
    if (const std::optional<std::string> reason = MissingDisplayReason(args, getEnv, answers)) {
        std::fprintf(err, "mosaiq: %s\n", reason->c_str());
        return 1;
    }
    return std::nullopt;
}
