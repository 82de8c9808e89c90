#include "solver/MovePruning.h"

#include <algorithm>
#include <bit>
#include <map>
#include <mutex>
#include <queue>
#include <utility>

namespace {

constexpr std::int32_t kDirections = CMoveAutomaton::kDirections;
constexpr auto kSteps = CMoveAutomaton::kSteps;
// The direction that undoes each.
constexpr std::array<std::int32_t, kDirections> kReverse{1, 0, 3, 2};

// Of the strings the search compares, the longest: with 12, the search on the game's
// 5 x 5 boards visits 0.58 x the boards it would without the automaton (0.74 x with 8,
// 0.53 x with 14, whose automaton takes 20 times as long to build).
constexpr std::int32_t kSearchMaxLength = 12;

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// A board wider than any string reaches, the blank in its middle, every cell's tile
// first the cell's own number; its hash follows every move.
class COpenBoard {
public:
    explicit COpenBoard(std::int32_t reach)
        : m_side(2 * reach + 1), m_tiles(static_cast<std::size_t>(m_side * m_side)),
          m_blank(reach * m_side + reach) {
        for (std::size_t cell = 0; cell < m_tiles.size(); ++cell) {
            m_tiles[cell] = static_cast<std::int32_t>(cell);
        }
    }
    void Move(std::int32_t direction) {
        const auto [dr, dc] = kSteps[static_cast<std::size_t>(direction)];
        const std::int32_t to = m_blank + dr * m_side + dc;
        const std::int32_t tile = m_tiles[static_cast<std::size_t>(to)];
        const std::int32_t blank = m_tiles[static_cast<std::size_t>(m_blank)];
        m_hash ^=
            Placed(m_blank, blank) ^ Placed(to, tile) ^ Placed(m_blank, tile) ^ Placed(to, blank);
        std::swap(m_tiles[static_cast<std::size_t>(to)],
                  m_tiles[static_cast<std::size_t>(m_blank)]);
        m_blank = to;
    }
    std::uint64_t Hash() const { return m_hash; }
    const std::vector<std::int32_t>& Tiles() const { return m_tiles; }

private:
    std::uint64_t Placed(std::int32_t cell, std::int32_t tile) const {
        return Mix(static_cast<std::uint64_t>(cell) * m_tiles.size() +
                   static_cast<std::uint64_t>(tile));
    }
    std::int32_t m_side;
    std::vector<std::int32_t> m_tiles;
    std::int32_t m_blank;
    std::uint64_t m_hash = 0;
};

// The rows and columns a string's blank covers, relative to where it starts, four
// signed bytes: top, bottom, left, right.
using Box = std::uint32_t;
Box MakeBox(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(top)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bottom)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(left)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(right)) << 24;
}
std::int32_t BoxSide(Box box, std::int32_t side) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(box >> (8 * side)));
}
bool Within(Box inner, Box outer) {
    return BoxSide(inner, 0) >= BoxSide(outer, 0) && BoxSide(inner, 1) <= BoxSide(outer, 1) &&
           BoxSide(inner, 2) >= BoxSide(outer, 2) && BoxSide(inner, 3) <= BoxSide(outer, 3);
}

// The strings that never move straight back, numbered by length, then in the order of
// their moves (up, down, left, right): a string's number among those of its length has
// its first move as the leading digit (base 4), then each later move as one of the three
// that do not undo the one before (base 3).
class CStringNumbers {
public:
    explicit CStringNumbers(std::int32_t maxLength)
        : m_first(static_cast<std::size_t>(maxLength) + 2), m_power(m_first.size()) {
        m_power[0] = 1;
        for (std::size_t n = 1; n < m_power.size(); ++n) {
            m_power[n] = m_power[n - 1] * 3;
        }
        for (std::size_t n = 1; n + 1 < m_first.size(); ++n) {
            m_first[n + 1] = m_first[n] + Count(static_cast<std::int32_t>(n));
        }
    }
    std::uint64_t Count(std::int32_t length) const {
        return 4 * m_power[static_cast<std::size_t>(length) - 1];
    }
    std::uint64_t Index(std::int32_t length, std::uint64_t rank) const {
        return m_first[static_cast<std::size_t>(length)] + rank;
    }
    std::uint64_t Total() const { return m_first.back(); }
    static std::uint64_t Digit(std::int32_t last, std::int32_t direction) {
        const std::int32_t reverse = kReverse[static_cast<std::size_t>(last)];
        return static_cast<std::uint64_t>(direction < reverse ? direction : direction - 1);
    }
    static std::int32_t Direction(std::int32_t last, std::uint64_t digit) {
        const auto d = static_cast<std::int32_t>(digit);
        return d < kReverse[static_cast<std::size_t>(last)] ? d : d + 1;
    }
    std::vector<std::int8_t> Moves(std::int32_t length, std::uint64_t rank) const {
        std::vector<std::int8_t> moves;
        std::int32_t last = static_cast<std::int32_t>(rank / Power(length - 1));
        moves.push_back(static_cast<std::int8_t>(last));
        for (std::int32_t i = 1; i < length; ++i) {
            last = Direction(last, rank / Power(length - 1 - i) % 3);
            moves.push_back(static_cast<std::int8_t>(last));
        }
        return moves;
    }
    // The moves of the string of number `index`.
    std::vector<std::int8_t> MovesAt(std::uint64_t index) const {
        const auto next = std::upper_bound(m_first.begin() + 1, m_first.end(), index);
        const auto length = static_cast<std::int32_t>(next - m_first.begin()) - 1;
        return Moves(length, index - m_first[static_cast<std::size_t>(length)]);
    }
    // The rank of the string without its first move.
    std::uint64_t SuffixRank(std::int32_t length, std::uint64_t rank) const {
        const std::uint64_t rest = rank % Power(length - 1);
        const auto first = static_cast<std::int32_t>(rank / Power(length - 1));
        const std::int32_t second = Direction(first, rest / Power(length - 2));
        return static_cast<std::uint64_t>(second) * Power(length - 2) + rest % Power(length - 2);
    }

private:
    std::uint64_t Power(std::int32_t n) const { return m_power[static_cast<std::size_t>(n)]; }
    std::vector<std::uint64_t> m_first;
    std::vector<std::uint64_t> m_power;
};

// In increasing order; a radix sort, a byte a pass (some times quicker than std::sort
// on the million words of the longest strings the search compares).
void SortWords(std::vector<std::uint64_t>& words, const std::atomic<bool>& stop) {
    constexpr std::size_t kStopCheckWords = 1u << 16; // well under a millisecond
    std::vector<std::uint64_t> spare(words.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (const std::uint64_t word : words) {
            ++start[(word >> shift & 0xffu) + 1];
        }
        for (std::size_t digit = 1; digit < start.size(); ++digit) {
            start[digit] += start[digit - 1];
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i % kStopCheckWords == 0 && stop.load(std::memory_order_relaxed)) {
                return;
            }
            spare[start[words[i] >> shift & 0xffu]++] = words[i];
        }
        words.swap(spare);
    }
}

// Every string of up to maxLength moves that acts as a smaller one does which stays in
// its rows and columns, and holds no shorter such string.
// Empty where `stop` became true first.
std::vector<CMoveAutomaton::CPrunedString> LargerAlikeStrings(std::int32_t maxLength,
                                                              const std::atomic<bool>& stop) {
    constexpr std::uint64_t kStopCheckStrings = 1u << 14; // well under a millisecond
    const auto stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
    const CStringNumbers numbers(maxLength);
    // Strings that act alike leave the same board, so the same hash. Each string's hash
    // (its top bits) and number share a word, so that one sort puts the strings of a
    // hash together, the smallest first; where two boards share the top bits of a hash,
    // the boards below tell them apart.
    const int numberBits = std::bit_width(numbers.Total());
    const std::uint64_t numberMask = (std::uint64_t{1} << numberBits) - 1;
    std::vector<std::uint64_t> byHash;
    byHash.reserve(numbers.Total());
    std::vector<Box> box(numbers.Total());
    COpenBoard board(maxLength);
    // Every string, walked depth first.
    std::vector<std::int32_t> path;
    const auto walk = [&](const auto& self, std::uint64_t rank, std::int32_t row, std::int32_t col,
                          Box covered) -> void {
        const auto length = static_cast<std::int32_t>(path.size());
        for (std::int32_t d = 0; d < kDirections; ++d) {
            if ((length > 0 && d == kReverse[static_cast<std::size_t>(path.back())]) ||
                (byHash.size() % kStopCheckStrings == 0 && stopped())) {
                continue;
            }
            const std::uint64_t next = length == 0
                                           ? static_cast<std::uint64_t>(d)
                                           : rank * 3 + CStringNumbers::Digit(path.back(), d);
            const std::int32_t r = row + kSteps[static_cast<std::size_t>(d)].first;
            const std::int32_t c = col + kSteps[static_cast<std::size_t>(d)].second;
            const Box wider =
                MakeBox(std::min(r, BoxSide(covered, 0)), std::max(r, BoxSide(covered, 1)),
                        std::min(c, BoxSide(covered, 2)), std::max(c, BoxSide(covered, 3)));
            board.Move(d);
            const std::uint64_t index = numbers.Index(length + 1, next);
            byHash.push_back((board.Hash() & ~numberMask) | index);
            box[index] = wider;
            if (length + 1 < maxLength) {
                path.push_back(d);
                self(self, next, r, c, wider);
                path.pop_back();
            }
            board.Move(kReverse[static_cast<std::size_t>(d)]);
        }
    };
    walk(walk, 0, 0, 0, MakeBox(0, 0, 0, 0));
    SortWords(byHash, stop);
    constexpr std::uint32_t kNone = ~std::uint32_t{0};
    std::vector<std::uint32_t> smaller(numbers.Total(), kNone);
    std::uint64_t groups = 0;
    for (std::size_t begin = 0; begin < byHash.size();) {
        if (++groups % kStopCheckStrings == 0 && stopped()) {
            return {};
        }
        const std::uint64_t hash = byHash[begin] & ~numberMask;
        const std::uint64_t first = byHash[begin] & numberMask;
        std::size_t end = begin + 1;
        for (; end < byHash.size() && (byHash[end] & ~numberMask) == hash; ++end) {
            const std::uint64_t other = byHash[end] & numberMask;
            if (Within(box[first], box[other])) {
                smaller[other] = static_cast<std::uint32_t>(first);
            }
        }
        begin = end;
    }
    byHash = {};

    // A string holds a larger one where it is one, or its string without the last move
    // or without the first does.
    std::vector<bool> holds(numbers.Total());
    std::vector<CMoveAutomaton::CPrunedString> strings;
    const auto acts = [&](const std::vector<std::int8_t>& moves) {
        COpenBoard replay(maxLength);
        for (const std::int8_t d : moves) {
            replay.Move(d);
        }
        return replay.Tiles();
    };
    for (std::int32_t length = 1; length <= maxLength; ++length) {
        for (std::uint64_t rank = 0; rank < numbers.Count(length); ++rank) {
            if (rank % kStopCheckStrings == 0 && stopped()) {
                return {};
            }
            const std::uint64_t index = numbers.Index(length, rank);
            const bool partHolds =
                length > 1 && (holds[numbers.Index(length - 1, rank / 3)] ||
                               holds[numbers.Index(length - 1, numbers.SuffixRank(length, rank))]);
            if (partHolds) {
                holds[index] = true;
                continue;
            }
            if (smaller[index] == kNone) {
                continue;
            }
            // The hashes said so; the boards make sure.
            std::vector<std::int8_t> moves = numbers.Moves(length, rank);
            const std::vector<std::int8_t> alike = numbers.MovesAt(smaller[index]);
            if (acts(moves) == acts(alike)) {
                holds[index] = true;
                strings.push_back({std::move(moves), alike});
            }
        }
    }
    return strings;
}

} // namespace

CMoveAutomaton::CMoveAutomaton(std::int32_t maxLength, const std::atomic<bool>& stop) {
    maxLength = std::clamp(maxLength, std::int32_t{2}, kMaxLength);
    m_strings = LargerAlikeStrings(maxLength, stop);
    if (stop.load(std::memory_order_relaxed)) {
        m_strings.clear();
        return;
    }
    std::vector<std::vector<std::int8_t>> patterns;
    for (const CPrunedString& string : m_strings) {
        patterns.push_back(string.moves);
    }
    for (std::int32_t d = 0; d < kDirections; ++d) {
        patterns.push_back(std::vector<std::int8_t>{static_cast<std::int8_t>(d),
                                                    static_cast<std::int8_t>(kReverse[d])});
    }
    // Aho-Corasick: a trie of the strings, each node's fallback the longest proper suffix
    // of it that is in the trie, and its moves completed through the fallbacks.
    std::vector<std::array<std::int32_t, kDirections>> trie(1, {-1, -1, -1, -1});
    std::vector<bool> ends(1, false);
    for (const auto& pattern : patterns) {
        std::int32_t node = 0;
        for (const std::int8_t d : pattern) {
            auto& next = trie[static_cast<std::size_t>(node)][static_cast<std::size_t>(d)];
            if (next < 0) {
                next = static_cast<std::int32_t>(trie.size());
                trie.push_back({-1, -1, -1, -1});
                ends.push_back(false);
            }
            node = trie[static_cast<std::size_t>(node)][static_cast<std::size_t>(d)];
        }
        ends[static_cast<std::size_t>(node)] = true;
    }
    std::vector<std::int32_t> fallback(trie.size(), 0);
    std::queue<std::int32_t> pending;
    for (auto& next : trie[0]) {
        if (next < 0) {
            next = 0;
        } else {
            pending.push(next);
        }
    }
    while (!pending.empty()) {
        const std::int32_t node = pending.front();
        pending.pop();
        const auto back = static_cast<std::size_t>(fallback[static_cast<std::size_t>(node)]);
        if (ends[back]) {
            ends[static_cast<std::size_t>(node)] = true;
        }
        for (std::size_t d = 0; d < kDirections; ++d) {
            std::int32_t& next = trie[static_cast<std::size_t>(node)][d];
            if (next < 0) {
                next = trie[back][d];
            } else {
                fallback[static_cast<std::size_t>(next)] = trie[back][d];
                pending.push(next);
            }
        }
    }

    // The smallest automaton that prunes the same: states merged while no string of
    // moves tells them apart (Moore), the ending states made kPruned.
    const std::size_t nodes = trie.size();
    std::vector<std::int32_t> group(nodes);
    for (std::size_t node = 0; node < nodes; ++node) {
        group[node] = ends[node] ? -1 : 0;
    }
    std::int32_t groups = 1;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) {
            m_strings.clear();
            return;
        }
        std::map<std::array<std::int32_t, kDirections + 1>, std::int32_t> signatures;
        std::vector<std::int32_t> refined(nodes, -1);
        for (std::size_t node = 0; node < nodes; ++node) {
            if (ends[node]) {
                continue;
            }
            std::array<std::int32_t, kDirections + 1> signature{};
            signature[0] = group[node];
            for (std::size_t d = 0; d < kDirections; ++d) {
                signature[d + 1] = group[static_cast<std::size_t>(trie[node][d])];
            }
            const auto [at, added] =
                signatures.emplace(signature, static_cast<std::int32_t>(signatures.size()));
            refined[node] = at->second;
        }
        const auto count = static_cast<std::int32_t>(signatures.size());
        group = std::move(refined);
        if (count == groups) {
            break;
        }
        groups = count;
    }
    // Numbered from the start's group, in the order they are first reached.
    std::vector<std::int32_t> number(static_cast<std::size_t>(groups), -1);
    std::vector<std::int32_t> member;
    number[static_cast<std::size_t>(group[0])] = 0;
    member.push_back(0);
    for (std::size_t i = 0; i < member.size(); ++i) {
        const auto node = static_cast<std::size_t>(member[i]);
        for (std::size_t d = 0; d < kDirections; ++d) {
            const auto next = static_cast<std::size_t>(trie[node][d]);
            if (ends[next]) {
                continue;
            }
            auto& mine = number[static_cast<std::size_t>(group[next])];
            if (mine < 0) {
                mine = static_cast<std::int32_t>(member.size());
                member.push_back(static_cast<std::int32_t>(next));
            }
        }
    }
    m_next.resize(member.size());
    for (std::size_t state = 0; state < member.size(); ++state) {
        const auto node = static_cast<std::size_t>(member[state]);
        for (std::size_t d = 0; d < kDirections; ++d) {
            const auto next = static_cast<std::size_t>(trie[node][d]);
            m_next[state][d] = static_cast<std::int16_t>(
                ends[next] ? kPruned : number[static_cast<std::size_t>(group[next])]);
        }
    }
}

std::shared_ptr<const CMoveAutomaton> SearchMoveAutomaton(const std::atomic<bool>& stop) {
    static std::mutex mutex;
    static std::shared_ptr<const CMoveAutomaton> kept;
    {
        const std::lock_guard lock(mutex);
        if (kept) {
            return kept;
        }
    }
    auto built = std::make_shared<const CMoveAutomaton>(kSearchMaxLength, stop);
    if (!built->Built()) {
        return nullptr;
    }
    const std::lock_guard lock(mutex);
    if (!kept) {
        kept = std::move(built);
    }
    return kept;
}
