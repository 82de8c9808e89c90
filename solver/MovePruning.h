#pragma once
// The blank's move strings that a search of shortest paths need not try.
//
// A string of blank moves acts the same from every cell it can be made from: it leaves
// the same tiles in the same places relative to where it began. Two different strings
// often act alike (the smallest case: half of the blank's trip three times round a 2 x 2
// square either way), and of two such strings a search needs only the smaller: the one
// with fewer moves, or of as many the first in the order up, down, left, right. A path
// that holds the larger of a pair can be made smaller by swapping in the other, so the
// smallest of all shortest paths holds none; a string is swapped only for one that
// stays within the rows and columns it covers, so it is possible wherever the first is.
//
// The automaton reads a path's moves one by one and says where the path has just ended
// such a larger string; its states know the last moves of the path as far as that needs.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class CMoveAutomaton {
public:
    static constexpr std::int32_t kDirections = 4;
    // The blank's directions as the automaton numbers them, by row and column step: up,
    // down, left, right. A search that reads it numbers its moves the same way.
    static constexpr std::array<std::pair<std::int32_t, std::int32_t>, kDirections> kSteps{
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
    static constexpr std::int32_t kPruned = -1;
    static constexpr std::int32_t kStart = 0; // the state of an empty path

    // Strings of up to maxLength moves are compared (at most kMaxLength). Once `stop`
    // is true the build ends within a millisecond or so, and Built() is false.
    CMoveAutomaton(std::int32_t maxLength, const std::atomic<bool>& stop);
    bool Built() const { return !m_next.empty(); }

    // The state after a move in `direction`, or kPruned where the path would end the
    // larger of two strings that act alike.
    std::int32_t Next(std::int32_t state, std::int32_t direction) const {
        return m_next[static_cast<std::size_t>(state)][static_cast<std::size_t>(direction)];
    }
    // The directions Next prunes from a state, bit d for direction d: the signs of its
    // four next states, read as one word.
    std::uint32_t PrunedMask(std::int32_t state) const {
        std::uint64_t word;
        std::memcpy(&word, m_next[static_cast<std::size_t>(state)].data(), sizeof word);
        return static_cast<std::uint32_t>((word >> 15 & 1u) | (word >> 30 & 2u) |
                                          (word >> 45 & 4u) | (word >> 60 & 8u));
    }
    std::int32_t States() const { return static_cast<std::int32_t>(m_next.size()); }
    // A string it prunes besides a move straight back (none holds another), and the
    // smaller one that acts alike; each as its moves' directions.
    struct CPrunedString {
        std::vector<std::int8_t> moves;
        std::vector<std::int8_t> alike;
    };
    const std::vector<CPrunedString>& PrunedStrings() const { return m_strings; }

    static constexpr std::int32_t kMaxLength = 13; // its states fit Next's two bytes

private:
    // Two bytes a state and direction, so that the states the search meets most stay in
    // its first-level cache.
    std::vector<std::array<std::int16_t, kDirections>> m_next;
    std::vector<CPrunedString> m_strings;
};

// The automaton the fewest-moves search uses (strings of up to 12 moves), built at the
// first call that is not stopped (about 0.1 s, 25 MB of working memory) and kept; null
// where `stop` became true first. Safe to call from several threads; two first calls at
// once may both build it.
std::shared_ptr<const CMoveAutomaton> SearchMoveAutomaton(const std::atomic<bool>& stop);
