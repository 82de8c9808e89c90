// Tile moves: the slide of a reported move, hand moves by click, key or hint, Reset, the
// solved display and the tiles' accessible names.

#include "ui/PuzzleDlg.h"

#include "board/Board.h"
#include "solver/SolverPath.h"
#include "ui/PuzzleMessages.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace puzzle_msg;

void CPuzzleDlg::OnTileMove(std::int32_t row, std::int32_t col) {
    if (m_bAbort.load()) {
        return;
    }
    const int n = m_nGridSize;
    const int p = row * n + col;
    CTileButton* pTile = m_ppTileAtCell[p];
    if (pTile == nullptr) {
        return; // a report of the blank's own cell: there is no tile to slide
    }
    const CRect rc = TilePlace(pTile);

    const int br = m_nBlankPos / n;
    const int bc = m_nBlankPos % n;
    CRect target(rc);
    SlideDirection direction;
    if (row == br) {
        if (col > bc) {
            target.OffsetRect(-(m_nTileWidth + m_nGap), 0);
            direction = SLIDE_LEFT;
        } else {
            target.OffsetRect(m_nTileWidth + m_nGap, 0);
            direction = SLIDE_RIGHT;
        }
    } else if (row > br) {
        target.OffsetRect(0, -(m_nTileHeight + m_nGap));
        direction = SLIDE_UP;
    } else {
        target.OffsetRect(0, m_nTileHeight + m_nGap);
        direction = SLIDE_DOWN;
    }

    if (m_bAbort.load()) {
        return;
    }
    if (m_bAnimate.load()) {
        AnimateTileMove(pTile, target, direction);
    } else {
        pTile->MoveWindow(&target, TRUE);
    }
    if (m_bAbort.load()) {
        return;
    }
    // The tile's number is its place in m_pTiles (its control id less TILE_ID_BASE),
    // taken without a window call that a closing dialog could refuse.
    const int t = static_cast<int>(pTile - m_pTiles.get());
    TileSettled(t, m_nBlankPos);

    m_ppTileAtCell[m_nBlankPos] = pTile;
    m_ppTileAtCell[p] = nullptr;
    m_pCellOfTile[t] = m_nBlankPos;
    m_nBlankPos = p;
    Sleep(0);
}

CRect CPuzzleDlg::TilePlace(CWnd* pTile) {
    CRect rc(0, 0, 0, 0); // what a refused call leaves
    SendMessage(WM_TILE_PLACE, reinterpret_cast<WPARAM>(pTile), reinterpret_cast<LPARAM>(&rc));
    return rc;
}

LRESULT CPuzzleDlg::OnTilePlace(WPARAM wParam, LPARAM lParam) {
    auto* pTile = reinterpret_cast<CWnd*>(wParam);
    auto* pRect = reinterpret_cast<CRect*>(lParam);
    pTile->GetWindowRect(pRect);
    ScreenToClient(pRect);
    return 1;
}

void CPuzzleDlg::SlideStep(CWnd* pTile, const CRect& rc) {
    SendMessage(WM_SLIDE_STEP, reinterpret_cast<WPARAM>(pTile), reinterpret_cast<LPARAM>(&rc));
}

LRESULT CPuzzleDlg::OnSlideStep(WPARAM wParam, LPARAM lParam) {
    reinterpret_cast<CWnd*>(wParam)->MoveWindow(reinterpret_cast<const CRect*>(lParam), TRUE);
    UpdateWindow();
    return 1;
}

void CPuzzleDlg::TileSettled(int nTile, int nCell) {
    SendMessage(WM_TILE_SETTLED, static_cast<WPARAM>(nTile), static_cast<LPARAM>(nCell));
}

LRESULT CPuzzleDlg::OnTileSettled(WPARAM wParam, LPARAM lParam) {
    UpdateWindow();
    NameTile(static_cast<int>(wParam), static_cast<int>(lParam));
    return 1;
}

void CPuzzleDlg::AnimateTileMove(CWnd* pTile, const CRect& target, SlideDirection direction) {
    // The tile stands one cell back from its target (OnTileMove read its place): no second
    // read of the window on the slide's path.
    int distance = 0;
    int dx = 0;
    int dy = 0;
    switch (direction) {
    case SLIDE_UP:
        distance = m_nTileHeight + m_nGap;
        dy = -1;
        break;
    case SLIDE_DOWN:
        distance = m_nTileHeight + m_nGap;
        dy = 1;
        break;
    case SLIDE_LEFT:
        distance = m_nTileWidth + m_nGap;
        dx = -1;
        break;
    case SLIDE_RIGHT:
        distance = m_nTileWidth + m_nGap;
        dx = 1;
        break;
    }
    CRect cur(target);
    cur.OffsetRect(-dx * distance, -dy * distance);

    // Under SLIDE_STEPS pixels there is no whole step to make: straight to the target.
    // Each pause ends on a beat counted from the slide's start, so the time the window
    // calls take is not added to the pauses: a slide lasts its steps' pauses, no more.
    const int step = distance / SLIDE_STEPS;
    if (step > 0) {
        const auto slideStart = std::chrono::steady_clock::now();
        int beats = 0;
        for (int k = 1; k <= distance - distance % step; k += step) {
            if (m_bAbort.load()) {
                return;
            }
            cur.OffsetRect(dx * step, dy * step);
            SlideStep(pTile, cur);
            ++beats;
            std::this_thread::sleep_until(slideStart +
                                          beats * std::chrono::milliseconds(m_nSlideStepDelay));
        }
    }
    if (m_bAbort.load()) {
        return;
    }
    SlideStep(pTile, target);
}

void CPuzzleDlg::ShowTile(CTileButton& tile, int nCmdShow) {
    tile.ShowWindow(nCmdShow);
    tile.InvalidateRect(nullptr, TRUE);
}

void CPuzzleDlg::SetAllRaised(BOOL bRaised) {
    const int nCells = m_nGridSize * m_nGridSize;
    for (int t = 0; t < nCells; ++t) {
        m_pTiles[t].m_bRaised = bRaised;
        m_pTiles[t].InvalidateRect(nullptr, TRUE);
    }
}

void CPuzzleDlg::OnResetPuzzle() {
    if (IsSolveInProgress() || m_bAbort.load() || !m_pTiles) {
        return;
    }
    m_bAnimate.store(false);
    m_bWholeShown.store(false);
    SetAllRaised(FALSE);
    ShowTile(m_pTiles[g_board[m_nBlankPos]], SW_SHOWNORMAL);

    ScrambleWithMoves(g_board.get(), m_nGridSize, m_nBlankPos, *this);

    SetAllRaised(TRUE);
    m_pTiles[g_board[m_nBlankPos]].ShowWindow(SW_HIDE);
    m_bAnimate.store(true);
}

void CPuzzleDlg::UpdateSolvedDisplay() {
    const bool solved = IsBoardSolved(g_board.get(), m_nGridSize * m_nGridSize);
    if (solved == m_bWholeShown.load()) {
        return;
    }
    CTileButton& blankTile = m_pTiles[g_board[m_nBlankPos]];
    if (solved) {
        ShowTile(blankTile, SW_SHOWNORMAL);
        SetAllRaised(FALSE);
    } else {
        blankTile.ShowWindow(SW_HIDE);
        SetAllRaised(TRUE);
    }
    m_bWholeShown.store(solved);
}

BOOL CPuzzleDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const UINT nCells = static_cast<UINT>(m_nGridSize * m_nGridSize);
    if (nID >= TILE_ID_BASE && nID < TILE_ID_BASE + nCells && m_pTiles && !IsSolveInProgress()) {
        MoveTileByHand(static_cast<int>(nID - TILE_ID_BASE));
    }
    return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CPuzzleDlg::MoveTileByHand(int nTile) {
    if (m_bAbort.load() || IsSolveInProgress()) {
        return FALSE;
    }
    const int p = m_pCellOfTile[nTile];
    // Tile 0 keeps its build cell in the table wherever the blank is; only a tile that
    // really stands in that cell may slide.
    BOOL moved = FALSE;
    if (g_board[p] == nTile) {
        moved = MoveTileToBlank(g_board.get(), m_nGridSize, m_nBlankPos, p, *this) ? TRUE : FALSE;
    }
    UpdateSolvedDisplay();
    return moved;
}

void CPuzzleDlg::NameTile(int nTile) {
    NameTile(nTile, m_pCellOfTile[nTile]);
}

void CPuzzleDlg::NameTile(int nTile, int cell) {
    char name[48];
    std::snprintf(name, sizeof name, "Tile %d, row %d, column %d", nTile, cell / m_nGridSize + 1,
                  cell % m_nGridSize + 1);
    m_pTiles[nTile].SetAccessibleName(name);
}

void CPuzzleDlg::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == 'H') {
        OnHint();
        return;
    }
    if (nChar >= '0' + MIN_GRID_SIZE && nChar <= '0' + MAX_GRID_SIZE) {
        ChooseGridSize(static_cast<int>(nChar - '0'));
        return;
    }
    // An arrow slides the tile on that key's far side of the gap into it: Up moves the
    // tile below the gap up, and so on.
    int dr = 0;
    int dc = 0;
    switch (nChar) {
    case VK_UP:
        dr = 1;
        break;
    case VK_DOWN:
        dr = -1;
        break;
    case VK_LEFT:
        dc = 1;
        break;
    case VK_RIGHT:
        dc = -1;
        break;
    default:
        return;
    }
    if (m_bAbort.load() || IsSolveInProgress() || !g_board) {
        return;
    }
    const int row = m_nBlankPos / m_nGridSize + dr;
    const int col = m_nBlankPos % m_nGridSize + dc;
    if (row < 0 || row >= m_nGridSize || col < 0 || col >= m_nGridSize) {
        return;
    }
    MoveTileByHand(g_board[row * m_nGridSize + col]);
}

void CPuzzleDlg::OnHint() {
    if (m_bAbort.load() || IsSolveInProgress() || !g_board) {
        return;
    }
    // The solver's own path from the board the hints began on, found on a copy; a board
    // changed in between (a hand move, Reset, a solve) starts a new path from here. A
    // shortest path is searched on the worker, which may take a while: the hint goes on
    // once the search has ended (OnSolveEnd).
    const int nCells = m_nRows * m_nCols;
    const std::vector<std::int32_t> board(g_board.get(), g_board.get() + nCells);
    const bool fewest = UseFewestMoves();
    if (board != m_hintBoard || m_nHintStep >= m_hintPath.size() || fewest != m_bHintPathFewest) {
        if (fewest && !IsBoardSolved(board.data(), nCells)) {
            StartWork(SolveMode::FewestMovesPath);
            return;
        }
        m_hintPath = CPathRecorder::SolvePath(board.data(), m_nRows, m_nCols);
        m_nHintStep = 0;
        m_bHintPathFewest = fewest;
    }
    if (m_nHintStep >= m_hintPath.size()) {
        return; // the whole picture: nothing to hint
    }
    const SolverMove move = m_hintPath[m_nHintStep++];
    MoveTileByHand(g_board[move.row * m_nCols + move.col]);
    m_hintBoard.assign(g_board.get(), g_board.get() + nCells);
}
