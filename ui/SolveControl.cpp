// Solve, Cancel and Auto-Run: the start and the end of every solve as the dialog sees
// them, the picture list, the Auto-Run timer and its rest while the window is minimised.

#include "ui/PuzzleDlg.h"

#include "board/Board.h"
#include "platform/kernel/Kernel.h"
#include "ui/PuzzleMessages.h"

using namespace puzzle_msg;

void CPuzzleDlg::StartSolve() {
    StartWork(UseFewestMoves() ? SolveMode::FewestMoves : SolveMode::Strategy);
}

bool CPuzzleDlg::UseFewestMoves() const {
    return m_bFewestMoves && IsOptimalShape(m_nRows, m_nCols);
}

void CPuzzleDlg::StartWork(SolveMode mode) {
    if (m_bAbort.load() || !g_board) {
        return;
    }
    bool expected = false;
    if (!m_bSolveInProgress.compare_exchange_strong(expected, true)) {
        return;
    }
    m_solution.m_nBoardRows = m_nRows;
    m_solution.m_nBoardCols = m_nCols;
    m_solution.m_pBoard = g_board.get();
    m_solution.m_mode = mode;
    if (m_solution.m_hCancel != nullptr) {
        ResetEvent(m_solution.m_hCancel);
    }
    m_solution.m_thread.Close();
    if (FAILED(m_solution.Start(nullptr))) {
        // No OnThreadEnd follows a failed start: the dialog goes where the end of a solve
        // takes it, so Solve works again and Auto-Run tries anew after its wait.
        ShowIdleControls();
        EndSolve();
    }
}

void CPuzzleDlg::EndSolve() {
    m_bSolveInProgress.store(false, std::memory_order_release);
}

void CPuzzleDlg::OnSolvePuzzle() {
    if (!IsSolveInProgress()) {
        StartSolve();
    } else {
        m_solution.Cancel();
        CheckDlgButton(IDC_AUTO_RUN, BST_UNCHECKED);
    }
}

void CPuzzleDlg::EnableControl(int nID, BOOL bEnable) {
    if (CWnd* pControl = GetDlgItem(nID)) {
        pControl->EnableWindow(bEnable);
    }
}

void CPuzzleDlg::SetControlText(int nID, LPCSTR lpszText) {
    if (CWnd* pControl = GetDlgItem(nID)) {
        pControl->SetWindowText(lpszText);
    }
}

void CPuzzleDlg::EnableSizeItems(BOOL bEnable) {
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        for (int n = MIN_GRID_SIZE; n <= MAX_GRID_SIZE; ++n) {
            pSysMenu->EnableMenuItem(GridSizeCommand(n),
                                     MF_BYCOMMAND | (bEnable ? MF_ENABLED : MF_GRAYED));
        }
    }
}

bool CPuzzleDlg::IsAutoRunChecked() {
    return IsDlgButtonChecked(IDC_AUTO_RUN) == BST_CHECKED;
}

void CPuzzleDlg::OnThreadStatus(CWorkerThread*) {}

void CPuzzleDlg::OnThreadBegin(CWorkerThread*) {}

// Locks and waits around a solve's edges. The worker runs OnWorkBegin and OnThreadEnd
// holding the thread-event list's lock, and OnTileMove holding the move list's lock, and
// in each it waits for the user-interface thread to carry out its window calls.
// - The user-interface thread takes the thread-event list's lock only in Register
//   (OnInitDialog, before any worker), in Unregister (the close, after every worker has
//   ended, or the destructor after the join), and in the OnThreadStatus notice of a
//   failed Start (StartSolve). A start is only possible once "solve in progress" is clear,
//   and that clears in OnSolveEnd, the last thing the ending worker waits for: from then
//   on it holds the lock only to return, and waits for nobody.
// - The user-interface thread never takes the move list's lock (Reset and hand moves
//   report to this dialog directly).
// - Once the close has begun, every window call a worker makes returns at once, so no
//   worker waits for the user-interface thread while the close waits for the worker.
void CPuzzleDlg::OnWorkBegin(CWorkerThread*) {
    if (m_bAbort.load()) {
        return;
    }
    SendMessage(WM_SOLVE_BEGIN);
}

LRESULT CPuzzleDlg::OnSolveBegin(WPARAM, LPARAM) {
    if (!m_bAbort.load()) {
        EnableControl(IDOK, FALSE);
        EnableControl(IDC_RESET_PUZZLE, FALSE);
        EnableControl(IDC_PICTURE_LIST, FALSE);
        EnableSizeItems(FALSE);
        SetControlText(IDC_SOLVE_PUZZLE, "Cancel");
    }
    return 1;
}

void CPuzzleDlg::OnThreadEnd(CWorkerThread*) {
    // However this ends, the solve is over for the dialog once it has, exactly once: in
    // OnSolveEnd when the user-interface thread carries it out, here when the close
    // refused it (then no newer solve can have started).
    bool ended = false;
    try {
        ended = !m_bAbort.load() && SendMessage(WM_SOLVE_END) != 0;
    } catch (...) {
    }
    if (!ended) {
        EndSolve();
    }
}

LRESULT CPuzzleDlg::OnSolveEnd(WPARAM, LPARAM) {
    // The solved display, the controls, the Auto-Run timer and the end of "solve in
    // progress" together: an expiry, however soon, finds the dialog idle, and a click
    // never meets the controls half-way.
    if (!m_bAbort.load()) {
        UpdateSolvedDisplay();
        ShowIdleControls();
    }
    // A hint's search: its path is the hints' from this board on, and its first move
    // slides now, as the hint's own.
    const bool hintFound = !m_bAbort.load() && m_solution.m_mode == SolveMode::FewestMovesPath &&
                           m_solution.m_bFewestPathFound;
    if (hintFound) {
        m_hintPath = m_solution.m_fewestPath;
        m_nHintStep = 0;
        m_hintBoard.assign(g_board.get(), g_board.get() + m_nRows * m_nCols);
        m_bHintPathFewest = true;
    }
    EndSolve();
    // A picture opened during the solve: under Auto-Run the timer shows it next, otherwise
    // it is shown now.
    if (m_nPendingPicture >= 0 && !m_bAbort.load() && !IsAutoRunChecked()) {
        ShowOpenedPicture(m_nPendingPicture);
    } else if (hintFound) {
        OnHint();
    }
    return 1;
}

void CPuzzleDlg::ShowIdleControls() {
    EnableSizeItems(TRUE);
    EnableControl(IDOK, TRUE);
    SetControlText(IDC_SOLVE_PUZZLE, "Solve");
    if (IsAutoRunChecked()) {
        EnableControl(IDC_RESET_PUZZLE, FALSE);
        EnableControl(IDC_PICTURE_LIST, FALSE);
        if (IsIconic()) {
            m_bAutoRunResting = true; // the wait begins once the window is shown again
        } else {
            SetTimer(m_nTimerId, m_nAutoRunDelay, nullptr);
        }
    } else {
        EnableControl(IDC_RESET_PUZZLE, TRUE);
        EnableControl(IDC_PICTURE_LIST, TRUE);
    }
}

void CPuzzleDlg::OnSelchangePicture() {
    if (IsSolveInProgress() || m_bAbort.load()) {
        // No rebuild under a worker: the list goes back to the picture on show.
        if (auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_PICTURE_LIST))) {
            pList->SetCurSel(m_nPictureRow);
        }
        return;
    }
    BuildBoard(m_nGridSize);
}

void CPuzzleDlg::ChooseGridSize(int n) {
    if (n < MIN_GRID_SIZE || n > MAX_GRID_SIZE || IsSolveInProgress() || m_bAbort.load()) {
        return;
    }
    m_nGridSize = n;
    BuildBoard(m_nGridSize);
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        pSysMenu->CheckMenuRadioItem(GridSizeCommand(MIN_GRID_SIZE), GridSizeCommand(MAX_GRID_SIZE),
                                     GridSizeCommand(n), MF_BYCOMMAND);
        // The shortest-path search takes boards of at most 25 cells.
        pSysMenu->EnableMenuItem(IDM_FEWEST_MOVES,
                                 MF_BYCOMMAND | (IsOptimalShape(n, n) ? MF_ENABLED : MF_GRAYED));
    }
    // Under Auto-Run every board is solved: the new one at once, instead of the wait.
    if (IsAutoRunChecked()) {
        KillTimer(m_nTimerId);
        OnSolvePuzzle();
    }
}

void CPuzzleDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == OPEN_FAILURES_TIMER_ID) {
        KillTimer(OPEN_FAILURES_TIMER_ID);
        const std::string text = std::move(m_strStartupFailures);
        m_strStartupFailures.clear();
        if (!text.empty() && !m_bAbort.load()) {
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
        }
        return;
    }
    if (nIDEvent != m_nTimerId) {
        Default();
        return;
    }
    KillTimer(m_nTimerId);
    if (IsIconic() && !m_bAbort.load() && IsAutoRunChecked()) {
        m_bAutoRunResting = true; // nobody would see the next picture: wait to be shown
        return;
    }
    // An expiry that meets a solve only stops the timer; that solve's end re-arms it.
    if (IsSolveInProgress() || m_bAbort.load() || !IsAutoRunChecked()) {
        return;
    }
    if (auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_PICTURE_LIST))) {
        int next = pList->GetCurSel() + 1;
        if (next >= pList->GetCount()) {
            next = 0;
        }
        if (m_nPendingPicture >= 0) {
            next = m_nPendingPicture;
            m_nPendingPicture = -1;
        }
        pList->SetCurSel(next);
    }
    OnSelchangePicture();
    OnSolvePuzzle();
}

void CPuzzleDlg::OnSize(UINT nType, int, int) {
    if (m_bAbort.load()) {
        return;
    }
    // While the window is minimised nobody sees the slides: the Auto-Run wait holds (a
    // solve under way still runs to its end), and once the window is shown again the
    // usual wait starts from that moment.
    if (nType == SIZE_MINIMIZED) {
        if (!IsSolveInProgress() && IsAutoRunChecked()) {
            KillTimer(m_nTimerId);
            m_bAutoRunResting = true;
        }
    } else if (nType == SIZE_RESTORED && m_bAutoRunResting) {
        m_bAutoRunResting = false;
        if (!IsSolveInProgress() && IsAutoRunChecked()) {
            SetTimer(m_nTimerId, m_nAutoRunDelay, nullptr);
        }
    }
}

void CPuzzleDlg::OnAutoRun() {
    if (IsSolveInProgress()) {
        return; // the new check state decides when the running solve ends
    }
    if (IsAutoRunChecked()) {
        EnableControl(IDC_RESET_PUZZLE, FALSE);
        EnableControl(IDC_PICTURE_LIST, FALSE);
        OnSolvePuzzle();
    } else {
        EnableControl(IDC_RESET_PUZZLE, TRUE);
        EnableControl(IDC_PICTURE_LIST, TRUE);
    }
}
