#pragma once
// What the puzzle dialog's tests check of the dialog as it stands: its tables and tile
// windows against g_board, and the display against the board. Each check returns the
// first disagreement it finds, in words, or an empty string when all agree.

#include "platform/window/Afx.h"
#include "tests/support/Boards.h"
#include "ui/PuzzleDlg.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mosaiq_test {

// g_board of `cells` cells, copied; empty when no board is allocated.
std::vector<std::int32_t> CurrentBoard(int cells = kCells);

// A window's rectangle in the dialog's client coordinates.
CRect ClientRectOf(CPuzzleDlg& dlg, HWND window);
// The rectangle of a cell of the dialog's grid (whatever its size), in the dialog's client
// coordinates.
CRect ExpectedCellRect(CPuzzleDlg& dlg, int cell);

// Where the dialog's tables or tile windows disagree with g_board: g_board is an
// arrangement, the dialog's blank is its blank, every other tile stands, shown, in the
// cell g_board gives it (tables and window), and tile 0 never leaves cell 0.
std::string TileDisagreement(CPuzzleDlg& dlg);
// Where the display disagrees with the board: the whole picture (tile 0 shown, no tile
// with an edge) exactly on a solved board, the puzzle being played (tile 0 hidden, every
// edge raised) on any other.
std::string DisplayDisagreement(CPuzzleDlg& dlg);

} // namespace mosaiq_test
