// mosaiq-patterngen OUTDIR RxC...: writes the fewest-moves tables that follow the blank
// of each board size named (such as 4x4) into OUTDIR, one file a size, under the name
// the programs look for (solver/PatternTableFile.h). The same sources give the same bytes.

#include "solver/PatternTableFile.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// "RxC" with both sides whole numbers of one or two digits; false otherwise.
bool ParseSize(const std::string& text, std::int32_t& rows, std::int32_t& cols) {
    const std::size_t x = text.find('x');
    const auto number = [](const std::string& digits, std::int32_t& value) {
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        value = std::stoi(digits);
        return true;
    };
    return x != std::string::npos && number(text.substr(0, x), rows) &&
           number(text.substr(x + 1), cols);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mosaiq-patterngen OUTDIR RxC...\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        for (int i = 2; i < argc; ++i) {
            std::int32_t rows = 0;
            std::int32_t cols = 0;
            if (!ParseSize(argv[i], rows, cols)) {
                std::fprintf(stderr, "mosaiq-patterngen: not a board size: %s\n", argv[i]);
                return 2;
            }
            const auto start = std::chrono::steady_clock::now();
            const std::filesystem::path path = dir / PatternTableFileName(rows, cols);
            std::string error;
            if (!GeneratePatternTableFile(rows, cols, path.string(), error)) {
                std::fprintf(stderr, "mosaiq-patterngen: %s\n", error.c_str());
                return 1;
            }
            std::printf(
                "mosaiq-patterngen: %s in %.1f s\n", path.filename().c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mosaiq-patterngen: %s\n", e.what());
        return 1;
    }
    return 0;
}
