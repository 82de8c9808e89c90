// The automaton of move strings the fewest-moves search skips: each skipped string acts
// as a smaller one that stays where it goes, and the automaton skips a path exactly where
// it ends one of them.

#include "solver/MovePruning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using Moves = std::vector<std::int8_t>;

constexpr std::int8_t kUp = 0;
constexpr std::int8_t kDown = 1;
constexpr std::int8_t kLeft = 2;
constexpr std::int8_t kRight = 3;
constexpr std::array<std::pair<int, int>, 4> kSteps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

const std::atomic<bool> kNeverStop{false};

// Where a string's moves leave the tiles they touched, from the blank at (0, 0): every
// cell whose tile changed, with the tile's first cell; and the rows and columns covered.
struct CEffect {
    std::map<std::pair<int, int>, std::pair<int, int>> moved;
    int top = 0, bottom = 0, left = 0, right = 0;
};

CEffect Apply(const Moves& moves) {
    std::map<std::pair<int, int>, std::pair<int, int>> tileAt; // cell -> first cell of its tile
    const auto at = [&](std::pair<int, int> cell) {
        const auto found = tileAt.find(cell);
        return found == tileAt.end() ? cell : found->second;
    };
    CEffect effect;
    std::pair<int, int> blank{0, 0};
    for (const std::int8_t d : moves) {
        const std::pair<int, int> next{blank.first + kSteps[static_cast<std::size_t>(d)].first,
                                       blank.second + kSteps[static_cast<std::size_t>(d)].second};
        const auto tile = at(next);
        const auto hole = at(blank);
        tileAt[blank] = tile;
        tileAt[next] = hole;
        blank = next;
        effect.top = std::min(effect.top, blank.first);
        effect.bottom = std::max(effect.bottom, blank.first);
        effect.left = std::min(effect.left, blank.second);
        effect.right = std::max(effect.right, blank.second);
    }
    for (const auto& [cell, tile] : tileAt) {
        if (cell != tile) {
            effect.moved.emplace(cell, tile);
        }
    }
    return effect;
}

bool Smaller(const Moves& a, const Moves& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The step at which the automaton prunes the path, or -1.
int PrunedAt(const CMoveAutomaton& automaton, const Moves& path) {
    std::int32_t state = CMoveAutomaton::kStart;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::int32_t next = automaton.Next(state, path[i]);
        EXPECT_EQ(next == CMoveAutomaton::kPruned,
                  (automaton.PrunedMask(state) >> path[i] & 1u) != 0);
        if (next == CMoveAutomaton::kPruned) {
            return static_cast<int>(i);
        }
        state = next;
    }
    return -1;
}

const CMoveAutomaton& Automaton(std::int32_t maxLength) {
    static std::map<std::int32_t, CMoveAutomaton> built;
    auto found = built.find(maxLength);
    if (found == built.end()) {
        found = built.emplace(maxLength, CMoveAutomaton(maxLength, kNeverStop)).first;
    }
    return found->second;
}

// Each pruned string leaves the tiles as its smaller twin does, and the twin keeps to the
// rows and columns the string covers, so it can be made wherever the string can.
TEST(MoveAutomaton, EveryPrunedStringActsAsASmallerOneWithinItsBounds) {
    const CMoveAutomaton& automaton = Automaton(10);
    ASSERT_FALSE(automaton.PrunedStrings().empty());
    for (const auto& [moves, alike] : automaton.PrunedStrings()) {
        ASSERT_TRUE(Smaller(alike, moves));
        const CEffect mine = Apply(moves);
        const CEffect twin = Apply(alike);
        ASSERT_EQ(mine.moved, twin.moved);
        ASSERT_GE(twin.top, mine.top);
        ASSERT_LE(twin.bottom, mine.bottom);
        ASSERT_GE(twin.left, mine.left);
        ASSERT_LE(twin.right, mine.right);
    }
}

// The smallest case: between opposite corners of a 2 x 2 square, half the blank's trip
// three times round it either way. The later of the two in up, down, left, right order
// is cut at its last move; the earlier goes through. And a move straight back is cut.
TEST(MoveAutomaton, CutsTheLaterHalfLoopRoundASquareAndAMoveStraightBack) {
    const CMoveAutomaton& automaton = Automaton(6);
    struct CCase {
        Moves kept;
        Moves cut;
    };
    for (const CCase& c : {
             CCase{{kDown, kRight, kUp, kLeft, kDown, kRight},
                   {kRight, kDown, kLeft, kUp, kRight, kDown}},
             CCase{{kDown, kLeft, kUp, kRight, kDown, kLeft},
                   {kLeft, kDown, kRight, kUp, kLeft, kDown}},
             CCase{{kUp, kRight, kDown, kLeft, kUp, kRight},
                   {kRight, kUp, kLeft, kDown, kRight, kUp}},
             CCase{{kUp, kLeft, kDown, kRight, kUp, kLeft},
                   {kLeft, kUp, kRight, kDown, kLeft, kUp}},
         }) {
        ASSERT_EQ(Apply(c.kept).moved, Apply(c.cut).moved);
        EXPECT_EQ(PrunedAt(automaton, c.kept), -1);
        EXPECT_EQ(PrunedAt(automaton, c.cut), 5);
    }
    for (const std::int8_t d : {kUp, kDown, kLeft, kRight}) {
        EXPECT_EQ(PrunedAt(automaton, Moves{d, static_cast<std::int8_t>(d ^ 1)}), 1);
    }
}

// On long random paths the automaton cuts exactly where the path first ends a pruned
// string or a move straight back, found by comparing every string at every step.
TEST(MoveAutomaton, CutsAPathWhereItFirstEndsAPrunedString) {
    for (const std::int32_t maxLength : {8, 12}) {
        const CMoveAutomaton& automaton = maxLength == 12 ? Automaton(12) : Automaton(maxLength);
        std::vector<Moves> pruned;
        for (const auto& string : automaton.PrunedStrings()) {
            pruned.push_back(string.moves);
        }
        for (std::int8_t d = 0; d < 4; ++d) {
            pruned.push_back(Moves{d, static_cast<std::int8_t>(d ^ 1)});
        }
        std::mt19937 random(static_cast<std::uint32_t>(maxLength));
        int cutPaths = 0;
        for (int trial = 0; trial < 400; ++trial) {
            // Paths that never move straight back, every other one with a pruned string
            // somewhere in it.
            Moves path;
            const auto extend = [&](std::size_t length) {
                while (path.size() < length) {
                    const auto d = static_cast<std::int8_t>(random() % 4);
                    if (path.empty() || d != (path.back() ^ 1)) {
                        path.push_back(d);
                    }
                }
            };
            extend(random() % 30);
            if (trial % 2 == 0) {
                const Moves& planted = pruned[random() % (pruned.size() - 4)];
                if (path.empty() || planted.front() != (path.back() ^ 1)) {
                    path.insert(path.end(), planted.begin(), planted.end());
                }
            }
            extend(60);
            int expected = -1;
            for (std::size_t end = 1; end <= path.size() && expected < 0; ++end) {
                for (const Moves& string : pruned) {
                    if (string.size() <= end &&
                        std::equal(string.begin(), string.end(),
                                   path.begin() +
                                       static_cast<std::ptrdiff_t>(end - string.size()))) {
                        expected = static_cast<int>(end) - 1;
                        break;
                    }
                }
            }
            ASSERT_EQ(PrunedAt(automaton, path), expected) << "length " << maxLength;
            cutPaths += expected >= 0 ? 1 : 0;
        }
        EXPECT_GT(cutPaths, 0);
    }
}

// A raised stop ends the build with nothing; the search's automaton is then built by the
// next call that is not stopped, and kept. (Run alone, as CTest runs it, nothing has
// built it before.)
TEST(MoveAutomaton, StoppedBuildGivesNothingAndTheNextCallBuilds) {
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(CMoveAutomaton(12, stopped).Built());
    const auto beforeAny = SearchMoveAutomaton(stopped);
    const auto built = SearchMoveAutomaton(kNeverStop);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->Built());
    EXPECT_TRUE(beforeAny == nullptr || beforeAny == built);
    EXPECT_EQ(SearchMoveAutomaton(stopped), built);
}

} // namespace
