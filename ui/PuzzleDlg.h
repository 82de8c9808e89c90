#pragma once
// The puzzle dialog: the tiles of the chosen picture above a row of controls, the
// solver's worker thread, and the controls that start, cancel and repeat its solves.

#include "board/ITileMoveEvents.h"
#include "platform/window/Afx.h"
#include "res/Resource.h"
#include "solver/SolverPath.h"
#include "threads/IThreadEvents.h"
#include "threads/TileSolution.h"
#include "ui/TileButton.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Control id of tile 0; tile t has TILE_ID_BASE + t.
inline constexpr UINT TILE_ID_BASE = 9000;
// The one-shot timer that shows the command line's unreadable files once the window is up.
inline constexpr UINT_PTR OPEN_FAILURES_TIMER_ID = 0x21;
// A slide is cut into this many steps, with a pause after each.
inline constexpr int SLIDE_STEPS = 6;
inline constexpr DWORD SLIDE_STEP_DELAY_MS = 10;
// How long the close waits for a cancelled solve to wind down and its worker to end.
inline constexpr DWORD CLOSE_WAIT_MS = 1000;

// The board sizes a user can choose, a side of MIN_GRID_SIZE .. MAX_GRID_SIZE cells (the
// dialog opens at 5).
inline constexpr int MIN_GRID_SIZE = 3;
inline constexpr int MAX_GRID_SIZE = 6;
// The Size submenu's item of an n x n board.
constexpr UINT GridSizeCommand(int n) {
    return IDM_SIZE_BASE + 16 * static_cast<UINT>(n);
}

enum SlideDirection { SLIDE_UP = 0, SLIDE_DOWN = 1, SLIDE_LEFT = 2, SLIDE_RIGHT = 3 };

class CPuzzleDlg : public CDialog, public IThreadEvents, public ITileMoveEvents {
public:
    explicit CPuzzleDlg(CWnd* pParent = nullptr);
    ~CPuzzleDlg() override;

    enum { IDD = IDD_PUZZLE_DIALOG };

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;

    // IThreadEvents, sent on the worker thread.
    void OnThreadStatus(CWorkerThread* pThread) override;
    void OnThreadBegin(CWorkerThread* pThread) override;
    void OnWorkBegin(CWorkerThread* pThread) override;
    void OnThreadEnd(CWorkerThread* pThread) override;
    // ITileMoveEvents: from the solver on the worker thread, or from Reset and hand moves.
    void OnTileMove(std::int32_t row, std::int32_t col) override;

    // Builds a new shuffled board of the selected picture on an n x n grid.
    void BuildBoard(int n);
    // Fits the window around a picture of w x h pixels and moves the controls below it.
    void SizeToPicture(int w, int h);
    void AnimateTileMove(CWnd* pTile, const CRect& target, SlideDirection direction);
    void UpdateSolvedDisplay();
    BOOL MoveTileByHand(int nTile);
    // Slides the one tile the solver would move first from the current board, as a hand
    // move; nothing during a solve, on the whole picture or once the dialog is closing.
    // With Fewest Moves, the first move of a shortest path: the worker searches it (a
    // solve in progress meanwhile, which Cancel and a close stop), then the tile slides.
    void OnHint();
    // Rebuilds the current picture's board, newly shuffled, at n x n, and keeps that size
    // for every later board; under Auto-Run the new board is solved at once. Nothing during
    // a solve or the close, or for a size outside the Size submenu.
    void ChooseGridSize(int n);
    void StartSolve();
    // The context menu's Fewest Moves check item: solves and hints take shortest paths.
    bool IsFewestMoves() const { return m_bFewestMoves; }

    // Picture files the user names (OwnPictures.cpp). Each one that can be read joins the
    // list after the nine, in order, and the first of them is shown on a new board (with
    // Auto-Run, solved at once); during a solve it is shown once that solve has ended, as
    // the next picture under Auto-Run. The others are named in one message box with their
    // reasons, and change nothing. The row of the first picture added, or -1.
    int OpenPictures(const std::vector<std::string>& paths);
    // Files named on the command line, opened as the dialog opens; each that cannot be
    // read gets a line "mosaiq: FILE: reason" on `errors`, and once the window is up one
    // message box names them all. Set before DoModal.
    void SetStartupPictures(std::vector<std::string> paths, std::FILE* errors = stderr);
    // Rows of the list past the nine: the user's own pictures.
    int OwnPictureCount() const { return static_cast<int>(m_ownPictures.size()); }
    int PictureRow() const { return m_nPictureRow; }

    // True from StartSolve until that solve's end step (OnSolveEnd) has run, or its
    // OnThreadEnd once the close has begun.
    bool IsSolveInProgress() const { return m_bSolveInProgress.load(std::memory_order_acquire); }

    // ---- Seams for tests; the program itself never calls them.
    void SetAutoRunDelay(UINT milliseconds) { m_nAutoRunDelay = milliseconds; }
    // The pause after each step of a slide (SLIDE_STEP_DELAY_MS); the steps stay the
    // same. Set before DoModal or while no solve runs.
    void SetSlideStepDelay(DWORD milliseconds) { m_nSlideStepDelay = milliseconds; }
    // Puts the tiles of the current picture into the arrangement `cells` (n * n tile
    // numbers, 0 = blank) as if the board had been played there. Refused (false) while
    // a solve is in progress or when `cells` is not an arrangement of 0 .. n * n - 1.
    bool LoadBoard(const std::int32_t* cells);
    int BlankPos() const { return m_nBlankPos; }
    int TileWidth() const { return m_nTileWidth; }
    int TileHeight() const { return m_nTileHeight; }
    int Margin() const { return m_nMargin; }
    int GridSize() const { return m_nGridSize; }
    UINT AutoRunDelay() const { return m_nAutoRunDelay; }
    UINT TimerId() const { return m_nTimerId; }
    const CTileButton* TileAtCell(int cell) const { return m_ppTileAtCell[cell]; }
    int CellOfTile(int tile) const { return m_pCellOfTile[tile]; }
    const CTileButton* Tile(int tile) const { return &m_pTiles[tile]; }
    bool WholeShown() const { return m_bWholeShown.load(); }
    CTileSolution& Solution() { return m_solution; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSolvePuzzle();
    void OnResetPuzzle();
    void OnSelchangePicture();
    void OnTimer(UINT_PTR nIDEvent);
    void OnAutoRun();
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnSolveBegin(WPARAM wParam, LPARAM lParam);
    LRESULT OnSolveEnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnTilePlace(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnTileSettled(WPARAM wParam, LPARAM lParam);
    void OnDropFiles(HDROP hDropInfo);
    void OnOpenPicture();
    DECLARE_MESSAGE_MAP()

private:
    CRect CellRect(int cell) const;
    // The tile's accessible name: which piece it is and where it stands now (or in nCell).
    void NameTile(int nTile);
    void NameTile(int nTile, int nCell);
    // A tile's rectangle in the client area; a slide step (move and repaint); the move's
    // end (repaint and name). Each is one window operation however many calls it makes.
    CRect TilePlace(CWnd* pTile);
    void SlideStep(CWnd* pTile, const CRect& rc);
    void TileSettled(int nTile, int nCell);
    void FreeBoard();
    void ShowTile(CTileButton& tile, int nCmdShow);
    void SetAllRaised(BOOL bRaised);
    void BeginClosing();
    void StartWork(SolveMode mode);
    void EndSolve();
    // The controls once no solve runs: Waiting under Auto-Run (its wait armed), Manual
    // otherwise.
    void ShowIdleControls();
    // Fewest Moves on, and the search takes boards of this size.
    bool UseFewestMoves() const;
    bool IsAutoRunChecked();
    void EnableControl(int nID, BOOL bEnable);
    // The Size submenu's items: disabled during a solve.
    void EnableSizeItems(BOOL bEnable);
    void SetControlText(int nID, LPCSTR lpszText);
    struct OpenFailure {
        std::string path;
        std::string reason;
    };
    // Reads the files into the list; the row of the first added, or -1.
    int AddPictures(const std::vector<std::string>& paths, std::vector<OpenFailure>& failures);
    // The board of list row `row` now, or once the solve under way has ended.
    void ShowOpenedPicture(int row);
    static std::string FailureText(const std::vector<OpenFailure>& failures);

    HICON m_hIcon;
    std::unique_ptr<CTileButton[]> m_pTiles;
    std::unique_ptr<CTileButton*[]> m_ppTileAtCell;
    std::unique_ptr<int[]> m_pCellOfTile;
    int m_nGridSize;
    int m_nBlankPos;
    int m_nRows;
    int m_nCols;
    int m_nTileHeight;
    int m_nTileWidth;
    int m_nGap;
    int m_nMargin;
    UINT m_nTimerId;
    std::unique_ptr<CBitmap[]> m_pTileBitmaps;
    std::unique_ptr<CDC> m_pPictureDC;
    CBitmap m_bmpPicture;
    std::atomic<bool> m_bWholeShown;
    std::atomic<bool> m_bAnimate;
    std::atomic<bool> m_bAbort;
    CTileSolution m_solution;
    UINT m_nAutoRunDelay;
    DWORD m_nSlideStepDelay;

    // The dialog's own view of a solve, closing the gaps of the thread's running event
    // (before the worker sets it and after it clears it): no hand move, Reset, rebuild
    // or second start may run while a worker can still touch the board.
    std::atomic<bool> m_bSolveInProgress;
    // Row of g_pictures the current board was built from.
    int m_nPictureRow;
    // The solver's path the hints follow, the step they have reached, and the board that
    // step expects.
    std::vector<SolverMove> m_hintPath;
    std::size_t m_nHintStep = 0;
    std::vector<std::int32_t> m_hintBoard;
    // Whether that path is a shortest one (else the solver's own).
    bool m_bHintPathFewest = false;
    // The context menu's Fewest Moves item; for the session only.
    bool m_bFewestMoves = false;
    // The Auto-Run wait is held while the window is minimised (user-interface thread).
    bool m_bAutoRunResting = false;
    // The user's own pictures, rows PictureCount() on of the list.
    struct OwnPicture {
        std::string name;
        std::unique_ptr<CBitmap> bitmap;
    };
    std::vector<OwnPicture> m_ownPictures;
    // The row to show once the solve under way has ended, or -1.
    int m_nPendingPicture = -1;
    std::vector<std::string> m_startupFiles;
    std::FILE* m_pStartupErrors = stderr;
    // What the message box after the opening names: the command line's unreadable files.
    std::string m_strStartupFailures;
    // False once a close found a worker it could not join; what it may touch is then
    // left allocated rather than freed under it.
    bool m_bWorkersJoined;
};
