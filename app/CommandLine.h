// The program's own command line and its check for a display, both done before the
// toolkit starts: --help and --version answer without a display, and a start with no
// display at hand ends with one line on standard error instead of the toolkit's abort.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>

// Looks up an environment variable: its value, or null when it is not set.
using FnGetEnv = std::function<const char*(const char*)>;

// Why the window cannot open, or nothing when it can (or may: only a start that is sure
// to fail is refused). The toolkit's -platform and -display arguments count as named.
std::optional<std::string> MissingDisplayReason(std::span<const char* const> args,
                                                const FnGetEnv& getEnv);

// Answers --help and --version on `out` and reports a missing display on `err`.
// Returns the exit code to end with, or nothing to go on and open the window.
std::optional<int> HandleCommandLine(std::span<const char* const> args, const FnGetEnv& getEnv,
                                     std::FILE* out, std::FILE* err);
