/*
 * Turns command-line words or a block of text into a checked request or board, or throws CBadInput
 * at the first problem found. ParseSolveArguments walks the words once, lets exactly one of them
 * choose the mode, and hands everything from the first board word on to ParseBoardWords.
 * ParseBoardText splits a text into words and ends in the same function, so both sources obey the
 * same board rules. For standard input only the mode is recorded here; the caller reads the text
 * and parses it afterwards.
 */
#include "SolveInput.h"

#include "app/CommandLine.h"

#include <charconv>
#include <limits>
#include <system_error>

const char kSolveUsage[] = "usage: mosaiq-solve [--optimal] ROWS COLS T0 ... Tn-1 | - | "
                           "--seed S | --seeds A-B | --all-seeds [--size N] | --help | --version";

namespace {

// A whole word as a decimal integer; anything else is bad input.
std::int64_t ParseInteger(std::string_view text, std::string_view what) {
    std::int64_t value = 0;
    const char* const end = text.data() + text.size();
    // from_chars takes a leading minus but no plus sign and no white space, so "+5" and " 5" are
    // refused below.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::result_out_of_range) {
        throw CBadInput{std::string(what) + " too large to hold: " + QuoteForMessage(text)};
    }
    // Parsing stops at the first character that is not a digit, so "12x" leaves ptr short of end
    // and is refused rather than read as 12.
    if (error != std::errc() || ptr != end || text.empty()) {
        throw CBadInput{std::string(what) + " is not a number: " + QuoteForMessage(text)};
    }
    return value;
}

unsigned ParseSeed(std::string_view text) {
    const std::int64_t seed = ParseInteger(text, "seed");
    // Tested while still signed: cast first, -1 would turn into a large unsigned number. The limit
    // in the message is written out and has to follow kSeedCount.
    if (seed < 0 || seed >= kSeedCount) {
        throw CBadInput{"seed out of range: " + std::to_string(seed) + " (0 .. 65535)"};
    }
    return static_cast<unsigned>(seed);
}

// A word that names an option rather than a number: "-" and "-7" are not options.
bool IsOptionWord(std::string_view word) {
    // "-7" is left to the number parser, so as ROWS it is refused for its value and not as an
    // unknown option.
    return word.size() > 1 && word[0] == '-' && (word[1] < '0' || word[1] > '9');
}

const char* ModeOption(SolveMode mode) {
    switch (mode) {
    case SolveMode::Seed:
        return "--seed";
    case SolveMode::SeedRange:
        return "--seeds";
    case SolveMode::AllSeeds:
        return "--all-seeds";
    case SolveMode::StandardInput:
        return "-";
    // Only a board gets here, as help and version requests return before any mode is recorded.
    default:
        return "a board";
    }
}

} // namespace

std::string QuoteForMessage(std::string_view text) {
    return QuoteArgument(text, kMaxQuoted);
}

CBoardInput ParseBoardWords(std::span<const std::string_view> words) {
    if (words.size() < 2) {
        throw CBadInput{"wrong count: ROWS and COLS are needed; " + std::string(kSolveUsage)};
    }
    const std::int64_t rows = ParseInteger(words[0], "ROWS");
    const std::int64_t cols = ParseInteger(words[1], "COLS");
    if (rows < 2 || cols < 2) {
        throw CBadInput{"side below 2: " + std::to_string(rows) + " x " + std::to_string(cols)};
    }
    // Tile numbers and cell indexes are signed 32-bit in the solvers.
    constexpr std::int64_t kMaxCells = std::numeric_limits<std::int32_t>::max();
    // Dividing avoids forming a product that could overflow. With 46341 columns the quotient is
    // 46340, so 46340 rows pass and 46341 are refused.
    if (rows > kMaxCells / cols) {
        throw CBadInput{"board too large to hold: " + std::to_string(rows) + " x " +
                        std::to_string(cols)};
    }
    const std::int64_t cells = rows * cols;
    const auto given = static_cast<std::int64_t>(words.size()) - 2;
    // Checked before anything is allocated, so the vectors below are never larger than the number
    // of words really given.
    if (given != cells) {
        throw CBadInput{"wrong count: a " + std::to_string(rows) + " x " + std::to_string(cols) +
                        " board needs " + std::to_string(cells) + " tiles, got " +
                        std::to_string(given)};
    }
    CBoardInput board;
    board.rows = static_cast<std::int32_t>(rows);
    board.cols = static_cast<std::int32_t>(cols);
    board.cells.resize(static_cast<std::size_t>(cells));
    // Exactly `cells` tiles, all in range and none repeated, must include each number once. That
    // is why no separate test for a missing tile or blank is needed.
    std::vector<bool> seen(static_cast<std::size_t>(cells), false);
    for (std::int64_t i = 0; i < cells; ++i) {
        const std::int64_t tile = ParseInteger(words[static_cast<std::size_t>(2 + i)], "tile");
        // Has to come before the lookup in `seen`, which the tile indexes.
        if (tile < 0 || tile >= cells) {
            throw CBadInput{"tile out of range: " + std::to_string(tile) + " (0 .. " +
                            std::to_string(cells - 1) + ")"};
        }
        if (seen[static_cast<std::size_t>(tile)]) {
            throw CBadInput{"tile repeated: " + std::to_string(tile)};
        }
        seen[static_cast<std::size_t>(tile)] = true;
        board.cells[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(tile);
    }
    return board;
}

CBoardInput ParseBoardText(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    // The words are views into `text`, not copies; the returned board holds only integers and does
    // not depend on it.
    std::vector<std::string_view> words;
    std::size_t at = text.find_first_not_of(kSpace);
    while (at != std::string_view::npos) {
        const std::size_t end = text.find_first_of(kSpace, at);
        // For "2 2" the first word ends at 1 and the next starts at 2. No space follows that one,
        // so end is npos and substr takes the rest; searching on from npos finds nothing and ends
        // the loop.
        words.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        at = text.find_first_not_of(kSpace, end);
    }
    if (words.empty()) {
        throw CBadInput{"wrong count: no board on standard input, ROWS COLS T0 ... expected"};
    }
    return ParseBoardWords(words);
}

CSolveRequest ParseSolveArguments(std::span<const std::string_view> arguments) {
    if (arguments.empty()) {
        throw CBadInput{kSolveUsage};
    }
    CSolveRequest request;
    const std::string_view first = arguments[0];
    // Help and version are accepted only as the sole argument; met later in the list, they are
    // refused in the loop below.
    if (first == "--help" || first == "-h" || first == "--version") {
        if (arguments.size() != 1) {
            throw CBadInput{"wrong count: " + std::string(first) + " takes no argument"};
        }
        request.mode = first == "--version" ? SolveMode::Version : SolveMode::Help;
        return request;
    }
    bool haveMode = false;
    bool haveSize = false;
    // Refuses a second mode, even the same one again, and names the newcomer first: "--seed 5
    // --all-seeds" reports "--all-seeds and --seed".
    const auto setMode = [&](SolveMode mode) {
        if (haveMode) {
            throw CBadInput{"wrong count: " + std::string(ModeOption(mode)) + " and " +
                            ModeOption(request.mode) + " cannot go together"};
        }
        haveMode = true;
        request.mode = mode;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        // The next word is taken as the value whatever it looks like, so "--size --optimal" fails
        // as a size that is not a number.
        const bool hasValue = i + 1 < arguments.size();
        if (word == "--optimal") {
            request.optimal = true;
        } else if (word == "--size") {
            if (!hasValue) {
                throw CBadInput{"wrong count: --size takes one side length"};
            }
            const std::int64_t size = ParseInteger(arguments[++i], "size");
            // A repeated --size is allowed and the last one counts. The bounds in the message are
            // literal and must follow the two constants.
            if (size < kMinSeedSize || size > kMaxSeedSize) {
                throw CBadInput{"size out of range: " + std::to_string(size) + " (3 .. 6)"};
            }
            request.size = static_cast<std::int32_t>(size);
            haveSize = true;
        } else if (word == "--seed") {
            if (!hasValue) {
                throw CBadInput{"wrong count: --seed takes one seed"};
            }
            setMode(SolveMode::Seed);
            request.firstSeed = ParseSeed(arguments[++i]);
            request.lastSeed = request.firstSeed;
        } else if (word == "--seeds") {
            if (!hasValue) {
                throw CBadInput{"wrong count: --seeds takes one range A-B"};
            }
            setMode(SolveMode::SeedRange);
            const std::string_view range = arguments[++i];
            // The search starts at index 1 so that a leading minus is not taken for the separator:
            // "10-20" splits at 2, and "-5-9" gives "-5", which ParseSeed refuses as out of range.
            const std::size_t dash = range.find('-', 1);
            if (dash == std::string_view::npos) {
                throw CBadInput{"seed range is not A-B: " + QuoteForMessage(range)};
            }
            request.firstSeed = ParseSeed(range.substr(0, dash));
            request.lastSeed = ParseSeed(range.substr(dash + 1));
            // Equal ends are accepted, so "7-7" is a range of one seed.
            if (request.lastSeed < request.firstSeed) {
                throw CBadInput{"seed range backwards: " + QuoteForMessage(range)};
            }
        } else if (word == "--all-seeds") {
            setMode(SolveMode::AllSeeds);
        } else if (word == "-") {
            setMode(SolveMode::StandardInput);
        } else if (word == "--help" || word == "-h" || word == "--version") {
            throw CBadInput{"wrong count: " + std::string(word) + " takes no argument"};
        } else if (IsOptionWord(word)) {
            throw CBadInput{"unknown option " + QuoteForMessage(word) + "; " + kSolveUsage};
        } else if (haveMode) {
            throw CBadInput{"wrong count: " + std::string(ModeOption(request.mode)) +
                            " takes no board words, got " + QuoteForMessage(word)};
        } else {
            // The board's words run to the end.
            setMode(SolveMode::Board);
            // Options must come before the board: an --optimal after the last tile is counted as
            // one tile too many and refused.
            request.board = ParseBoardWords(arguments.subspan(i));
            break;
        }
    }
    if (!haveMode) {
        throw CBadInput{"wrong count: no board given; " + std::string(kSolveUsage)};
    }
    // These combinations are checked after the loop because the options may come in either order:
    // "--size 4 --seed 9" and "--seed 9 --size 4" are the same request.
    if (haveSize &&
        (request.mode == SolveMode::Board || request.mode == SolveMode::StandardInput)) {
        throw CBadInput{"--size goes with --seed, --seeds or --all-seeds only"};
    }
    if (request.optimal && request.mode == SolveMode::AllSeeds) {
        throw CBadInput{"--optimal does not go with --all-seeds; use --seeds A-B"};
    }
    return request;
}
