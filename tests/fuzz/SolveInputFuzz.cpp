// libFuzzer target: mosaiq-solve's reading of its arguments and of a board on standard
// input. The first byte picks which: odd, the rest is standard input; even, the rest is
// the argument list, split at NUL bytes. Whatever the bytes, the reading either gives a
// checked request or refuses with one line of printable text.

#include "SolveInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void CheckReason(const CBadInput& bad) {
    if (bad.reason.empty() || bad.reason.size() > 1000) {
        std::abort();
    }
    for (const char ch : bad.reason) {
        if (ch < 0x20 || ch > 0x7e) {
            std::abort();
        }
    }
}

void CheckBoard(const CBoardInput& board) {
    if (board.rows < 2 || board.cols < 2 ||
        board.cells.size() !=
            static_cast<std::size_t>(board.rows) * static_cast<std::size_t>(board.cols)) {
        std::abort();
    }
    std::vector<bool> seen(board.cells.size(), false);
    for (const std::int32_t tile : board.cells) {
        if (tile < 0 || static_cast<std::size_t>(tile) >= seen.size() ||
            seen[static_cast<std::size_t>(tile)]) {
            std::abort();
        }
        seen[static_cast<std::size_t>(tile)] = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        if ((data[0] & 1) != 0) {
            CheckBoard(ParseBoardText(rest));
        } else {
            std::vector<std::string_view> arguments;
            std::size_t at = 0;
            while (at <= rest.size() && !rest.empty()) {
                const std::size_t end = rest.find('\0', at);
                arguments.push_back(
                    rest.substr(at, end == std::string_view::npos ? end : end - at));
                if (end == std::string_view::npos) {
                    break;
                }
                at = end + 1;
            }
            const CSolveRequest request = ParseSolveArguments(arguments);
            if (request.mode == SolveMode::Board) {
                CheckBoard(request.board);
            }
            if (request.size < kMinSeedSize || request.size > kMaxSeedSize ||
                request.firstSeed > request.lastSeed || request.lastSeed >= kSeedCount) {
                std::abort();
            }
        }
    } catch (const CBadInput& bad) {
        CheckReason(bad);
    }
    return 0;
}
