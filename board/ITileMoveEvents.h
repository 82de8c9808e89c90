#pragma once
// Listener of the blank's moves: the board's scrambles report through it, and so do the
// solver's moves, through the solution's listener list.

#include <cstdint>

class ITileMoveEvents {
public:
    // (row, col) is the cell of the tile that slides into the blank, which is the
    // blank's cell after the move.
    virtual void OnTileMove(std::int32_t row, std::int32_t col) = 0;

protected:
    ~ITileMoveEvents() = default;
};
