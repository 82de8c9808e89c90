/*
 * Compares the dialog's tables, tile windows and edges with g_board and words the first mismatch.
 * Each check settles that a board exists before it goes through the tiles. They read g_board
 * without a lock, so call them on the dialog's thread while no solve is running, as SequenceRun
 * does.
 */
#include "tests/support/DialogChecks.h"

#include "board/Board.h"
#include "platform/window/TestSupport.h"
#include "tests/support/Boards.h"

namespace mosaiq_test {
namespace {

std::string RectText(const CRect& rc) {
    return "(" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " +
           std::to_string(rc.right) + ", " + std::to_string(rc.bottom) + ")";
}

CRect TileRect(CPuzzleDlg& dlg, int tile) {
    return ClientRectOf(dlg, dlg.Tile(tile)->GetSafeHwnd());
}

} // namespace

// The count must not exceed the allocated board, since the copy trusts it.
std::vector<std::int32_t> CurrentBoard(int cells) {
    if (g_board == nullptr) {
        return {};
    }
    return {g_board.get(), g_board.get() + cells};
}

CRect ClientRectOf(CPuzzleDlg& dlg, HWND window) {
    CRect rc;
    CWnd::FromHandle(window)->GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    return rc;
}

// In a grid 5 wide, cell 7 is column 2, row 1: its left edge is the margin plus two tile widths,
// its top the margin plus one tile height.
CRect ExpectedCellRect(CPuzzleDlg& dlg, int cell) {
    const int w = dlg.TileWidth();
    const int h = dlg.TileHeight();
    const int n = dlg.GridSize();
    const int left = dlg.Margin() + (cell % n) * w;
    const int top = dlg.Margin() + (cell / n) * h;
    return CRect(left, top, left + w, top + h);
}

std::string TileDisagreement(CPuzzleDlg& dlg) {
    const int cells = dlg.GridSize() * dlg.GridSize();
    const std::vector<std::int32_t> board = CurrentBoard(cells);
    if (board.empty()) {
        return "the open dialog has no board";
    }
    // Must precede the loop, which uses the board's values as tile numbers.
    if (!IsArrangement(board)) {
        return "g_board is no arrangement of 0.." + std::to_string(cells - 1);
    }
    const int blank = dlg.BlankPos();
    // The range is tested first, so a bad blank position never indexes the board.
    if (blank < 0 || blank >= cells || board[blank] != 0) {
        return "the dialog's blank (cell " + std::to_string(blank) +
               ") is not the blank of g_board";
    }
    for (int p = 0; p < cells; ++p) {
        const int t = board[p];
        if (t == 0) {
            continue;
        }
        // The dialog keeps two tables, from cell to button and from tile to cell. Both are
        // compared, as one can go stale without the other.
        if (dlg.TileAtCell(p) != dlg.Tile(t)) {
            return "the dialog's table has another button in cell " + std::to_string(p) +
                   " than tile " + std::to_string(t) + "'s";
        }
        if (dlg.CellOfTile(t) != p) {
            return "the dialog puts tile " + std::to_string(t) + " in cell " +
                   std::to_string(dlg.CellOfTile(t)) + ", g_board in cell " + std::to_string(p);
        }
        if (TileRect(dlg, t) != ExpectedCellRect(dlg, p)) {
            return "tile " + std::to_string(t) + "'s window is at " + RectText(TileRect(dlg, t)) +
                   ", not on its cell " + std::to_string(p) + " " +
                   RectText(ExpectedCellRect(dlg, p));
        }
        if (!afxtest::IsShown(dlg.Tile(t)->GetSafeHwnd())) {
            return "tile " + std::to_string(t) + " in cell " + std::to_string(p) + " is hidden";
        }
    }
    // The blank's cell may hold no button or tile 0's own; any other button there is a stale
    // entry.
    if (dlg.TileAtCell(blank) != nullptr && dlg.TileAtCell(blank) != dlg.Tile(0)) {
        return "the blank's cell holds a tile's button in the dialog's table";
    }
    // Tile 0's window does not follow the blank: with the blank in cell 7 it is still expected on
    // cell 0.
    if (TileRect(dlg, 0) != ExpectedCellRect(dlg, 0)) {
        return "tile 0's window left cell 0: " + RectText(TileRect(dlg, 0));
    }
    return {};
}

std::string DisplayDisagreement(CPuzzleDlg& dlg) {
    if (g_board == nullptr) {
        return "the open dialog has no board";
    }
    const int cells = dlg.GridSize() * dlg.GridSize();
    const bool whole = dlg.WholeShown();
    if (whole && !IsBoardSolved(g_board.get(), cells)) {
        return "the whole picture is on show over an unsolved board";
    }
    if (afxtest::IsShown(dlg.Tile(0)->GetSafeHwnd()) != whole) {
        return std::string("tile 0 is ") +
               (whole ? "hidden in the whole picture" : "shown while the puzzle is played");
    }
    for (int t = 0; t < cells; ++t) {
        // Equal values are the fault: an edge in the whole picture, or none during play. Tile 0 is
        // included, so it must carry its edge even while hidden.
        if ((dlg.Tile(t)->m_bRaised.load() != FALSE) == whole) {
            return "tile " + std::to_string(t) +
                   (whole ? " keeps its edge in the whole picture" : " has no edge while played");
        }
    }
    return {};
}

} // namespace mosaiq_test
