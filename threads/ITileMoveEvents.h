#pragma once
// Listener of the blank's moves.

#include <cstdint>

class ITileMoveEvents {
public:
    // (row, col) is the cell of the tile that slides into the blank, which is the
    // blank's cell after the move.
    virtual void OnTileMove(std::int32_t row, std::int32_t col) = 0;

protected:
    ~ITileMoveEvents() = default;
};
