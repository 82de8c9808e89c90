#include "app/CommandLine.h"

#include "MosaiqVersion.h"

#include <algorithm>
#include <string_view>

namespace {

const char kHelp[] = R"(usage: mosaiq [--help | --version] [toolkit options]

Opens the Mosaiq puzzle window: one of nine pictures cut into a 5 x 5 sliding-tile
puzzle, shuffled, and solved by the program itself, move by move.

  -h, --help   print this help and exit
  --version    print the version and exit

Other arguments go to the toolkit, for example -platform NAME or -display DISPLAY.
The window needs a display: DISPLAY (X11) or WAYLAND_DISPLAY, or a platform that
needs none, such as QT_QPA_PLATFORM=offscreen.

Exit status: 0 when the window is closed; 1 when there is no display to open it on.
)";

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// The toolkit reads its options with one dash or two.
bool IsToolkitOption(std::string_view arg, std::string_view name) {
    if (arg.starts_with("--")) {
        arg.remove_prefix(1);
    }
    return arg.starts_with('-') && arg.substr(1) == name;
}

// The value of the last `name VALUE` pair, as the toolkit takes it.
const char* ToolkitValue(std::span<const char* const> args, std::string_view name) {
    const char* value = nullptr;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (IsToolkitOption(args[i], name)) {
            value = args[++i];
        }
    }
    return value;
}

} // namespace

std::optional<std::string> MissingDisplayReason(std::span<const char* const> args,
                                                const FnGetEnv& getEnv) {
    const bool x11 = IsSet(getEnv("DISPLAY")) || IsSet(ToolkitValue(args, "display"));
    const bool wayland = IsSet(getEnv("WAYLAND_DISPLAY")) || IsSet(getEnv("WAYLAND_SOCKET"));
    const char* named = ToolkitValue(args, "platform");
    if (!IsSet(named)) {
        named = getEnv("QT_QPA_PLATFORM");
    }
    if (!IsSet(named)) {
        if (x11 || wayland) {
            return std::nullopt;
        }
        return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    // A list such as "wayland;xcb" is tried in order; each entry may carry options after
    // a colon ("offscreen:fontengine=freetype"). Only X11 and Wayland need a display;
    // any other platform (offscreen, minimal, eglfs, vnc, ...) is left to the toolkit.
    const std::string_view list = named;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t end = std::min(list.find(';', at), list.size());
        std::string_view entry = list.substr(at, end - at);
        entry = entry.substr(0, entry.find(':'));
        const bool usable = entry == "xcb" ? x11 : entry.starts_with("wayland") ? wayland : true;
        if (usable) {
            return std::nullopt;
        }
        at = end + 1;
    }
    return "no display to open the window on (platform '" + std::string(list) + "', DISPLAY " +
           (x11 ? "set" : "not set") + ", WAYLAND_DISPLAY " + (wayland ? "set" : "not set") + ")";
}

std::optional<int> HandleCommandLine(std::span<const char* const> args, const FnGetEnv& getEnv,
                                     std::FILE* out, std::FILE* err) {
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, out);
            return std::fflush(out) == 0 ? 0 : 1;
        }
        if (arg == "--version") {
            std::fputs("mosaiq " MOSAIQ_VERSION "\n", out);
            return std::fflush(out) == 0 ? 0 : 1;
        }
    }
    if (const std::optional<std::string> reason = MissingDisplayReason(args, getEnv)) {
        std::fprintf(err, "mosaiq: %s\n", reason->c_str());
        return 1;
    }
    return std::nullopt;
}
