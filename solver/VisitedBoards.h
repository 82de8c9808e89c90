#pragma once
// The boards an iteration of the fewest-moves search has entered, each with the fewest
// moves it was reached in, in a fixed number of entries.
//
// A board is named exactly (never by a hash alone): five bits for the tile in each of
// its first 24 cells, which settle the 25th. A board met again in as many moves or more
// need not be searched again: the first visit searched everything the second would, with
// at least as many moves left. Searching it again finds a solution only where a shorter
// one exists, which an iteration bounded by the shortest length never meets.
//
// Each entry holds one board; a board reached in fewer moves takes the place of one
// reached in more (the subtrees near the start are the large ones). A new iteration
// only counts up the generation, so the entries of the last are stale at once, without
// a pass over the memory.

#include <cstddef>
#include <cstdint>
#include <memory>

struct CBoardKey {
    std::uint64_t low = 0;  // cells 0 .. 11
    std::uint64_t high = 0; // cells 12 .. 23

    friend bool operator==(const CBoardKey&, const CBoardKey&) = default;
};

// Where a cell's tile goes in a key: the word and the shift; the 25th cell has none.
struct CKeyDigit {
    std::uint32_t word = 2;
    std::uint32_t shift = 0;
};

constexpr CKeyDigit KeyDigit(std::int32_t cell) {
    if (cell >= 24) {
        return {};
    }
    return {static_cast<std::uint32_t>(cell / 12), static_cast<std::uint32_t>(cell % 12 * 5)};
}

class CVisitedBoards {
public:
    // 2^bits entries of 24 bytes (bits at most 40).
    explicit CVisitedBoards(std::uint32_t bits)
        : m_bits(bits), m_entries(std::make_unique<CEntry[]>(std::size_t{1} << bits)) {}

    static std::size_t Bytes(std::uint32_t bits) { return sizeof(CEntry) << bits; }

    // Makes every board entered so far unseen.
    void NextIteration() { ++m_generation; }

    // Asks the memory for the board's entry, ahead of Enter.
    void Prefetch(const CBoardKey& key) const {
#if defined(__GNUC__)
        __builtin_prefetch(&m_entries[Index(key)]);
#else
        static_cast<void>(key);
#endif
    }

    // Whether the board was entered in this iteration in at most `cost` moves; if not,
    // it is recorded as entered in `cost`, unless its entry holds a board of this
    // iteration reached in fewer.
    bool Entered(const CBoardKey& key, std::int32_t cost) {
        CEntry& entry = m_entries[Index(key)];
        const bool current = entry.generation == m_generation;
        if (current && entry.key == key && entry.cost <= cost) {
            return true;
        }
        if (!current || entry.cost >= cost) {
            entry.key = key;
            entry.generation = m_generation;
            entry.cost = cost;
        }
        return false;
    }

private:
    struct CEntry {
        CBoardKey key;
        std::uint32_t generation = 0;
        std::int32_t cost = 0;
    };

    std::size_t Index(const CBoardKey& key) const {
        const std::uint64_t mixed =
            (key.low ^ (key.high * 0xc2b2ae3d27d4eb4fULL)) * 0x9e3779b97f4a7c15ULL;
        return m_bits == 0 ? 0 : static_cast<std::size_t>(mixed >> (64 - m_bits));
    }

    std::uint32_t m_bits;
    std::unique_ptr<CEntry[]> m_entries;
    // Starts above the zero of fresh entries.
    std::uint32_t m_generation = 1;
};
