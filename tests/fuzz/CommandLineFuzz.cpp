// Fuzz target (libFuzzer) for what mosaiq reads from outside before any toolkit starts:
// display names, platform names and options. Whatever the bytes, the checks end, a
// quoted argument holds printable ASCII only, and a reason is one line.
// Built and run by scripts/fuzz.sh (needs clang).

#include "app/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // NUL-separated: arguments, then the values of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM.
    std::vector<std::string> parts;
    std::string::size_type at = 0;
    while (at <= input.size()) {
        const std::string::size_type end = std::min(input.find('\0', at), input.size());
        parts.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::map<std::string, std::string> environment;
    const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"};
    for (const char* name : names) {
        if (parts.size() > 1) {
            environment[name] = parts.back();
            parts.pop_back();
        }
    }
    std::vector<const char*> args;
    for (const std::string& part : parts) {
        args.push_back(part.c_str());
    }
    const FnGetEnv getEnv = [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    const FnSocketAnswers answers = [](const std::string& path) { return path.size() % 2 == 0; };

    for (const std::string& part : parts) {
        const std::string quoted = QuoteArgument(part);
        for (const char c : quoted) {
            if (c < 0x20 || c > 0x7e) {
                std::abort();
            }
        }
        (void)X11SocketPath(part.c_str());
    }
    (void)UnknownOption(args);
    (void)DefaultPlatform(args, getEnv, answers);
    if (const auto reason = MissingDisplayReason(args, getEnv, answers)) {
        for (const char c : *reason) {
            if (c == '\n' || c == '\x1b') {
                std::abort();
            }
        }
    }
    return 0;
}
