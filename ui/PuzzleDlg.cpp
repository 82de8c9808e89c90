#include "ui/PuzzleDlg.h"

#include "board/Board.h"
#include "platform/kernel/Kernel.h"
#include "solver/SolverPath.h"
#include "ui/AboutDlg.h"
#include "ui/Pictures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// The two halves of a solve's edges that run on the user-interface thread, each one step
// that no user action, expiry or start can come between.
constexpr UINT WM_SOLVE_BEGIN = WM_USER + 1;
constexpr UINT WM_SOLVE_END = WM_USER + 2;
// A tile's place in the client area (wParam the tile, lParam the CRect to fill), and one
// step of a slide (wParam the tile, lParam its new CRect) with its repaint: one hand-over
// each for a worker instead of two, since a slide makes a hundred of them a second.
constexpr UINT WM_TILE_PLACE = WM_USER + 3;
constexpr UINT WM_SLIDE_STEP = WM_USER + 4;

// Controls below the picture, in the order SizeToPicture moves them.
constexpr int kControlsBelowPicture[] = {IDOK, IDC_SOLVE_PUZZLE, IDC_RESET_PUZZLE, IDC_AUTO_RUN,
                                         IDC_PICTURE_LIST};

} // namespace

CPuzzleDlg::CPuzzleDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(nullptr), m_nGridSize(5), m_nBlankPos(0), m_nRows(0),
      m_nCols(0), m_nTileHeight(0), m_nTileWidth(0), m_nGap(0), m_nMargin(10), m_nTimerId(0),
      m_bWholeShown(true), m_bAnimate(true), m_bAbort(false), m_nAutoRunDelay(4000),
      m_nSlideStepDelay(SLIDE_STEP_DELAY_MS), m_bSolveInProgress(false), m_nPictureRow(0),
      m_bWorkersJoined(true) {
    m_hIcon = ::LoadIcon(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_MAINFRAME), RT_GROUP_ICON),
                         MAKEINTRESOURCE(IDR_MAINFRAME));
}

CPuzzleDlg::~CPuzzleDlg() {
    // No member may go while a worker can still reach it. DestroyWindow has joined the
    // workers already unless one had not ended in time; then it left the board, the
    // tiles and the window in place, and they go here once that worker has ended (it
    // makes no window call any more, so it ends as soon as it is scheduled).
    m_solution.WaitForAllThreads(INFINITE);
    if (!m_bWorkersJoined) {
        m_solution.m_threadEvents.Unregister(static_cast<IThreadEvents*>(this));
        FreeBoard();
        CDialog::DestroyWindow();
        m_bWorkersJoined = true;
    }
}

void CPuzzleDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CPuzzleDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_SOLVE_PUZZLE, &CPuzzleDlg::OnSolvePuzzle)
ON_BN_CLICKED(IDC_RESET_PUZZLE, &CPuzzleDlg::OnResetPuzzle)
ON_CBN_SELCHANGE(IDC_PICTURE_LIST, &CPuzzleDlg::OnSelchangePicture)
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_BN_CLICKED(IDC_AUTO_RUN, &CPuzzleDlg::OnAutoRun)
ON_MESSAGE(WM_SOLVE_BEGIN, &CPuzzleDlg::OnSolveBegin)
ON_MESSAGE(WM_SOLVE_END, &CPuzzleDlg::OnSolveEnd)
ON_MESSAGE(WM_TILE_PLACE, &CPuzzleDlg::OnTilePlace)
ON_MESSAGE(WM_SLIDE_STEP, &CPuzzleDlg::OnSlideStep)
END_MESSAGE_MAP()

// ---- Opening and layout

BOOL CPuzzleDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        std::string strHintMenu;
        if (AfxLoadString(IDS_HINT, strHintMenu) && !strHintMenu.empty()) {
            pSysMenu->AppendMenu(MF_STRING, IDM_HINT, strHintMenu.c_str());
        }
        std::string strAboutMenu;
        if (AfxLoadString(IDS_ABOUTBOX, strAboutMenu) && !strAboutMenu.empty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu.c_str());
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    if (auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_PICTURE_LIST))) {
        for (const PictureEntry* pEntry = g_pictures; pEntry->pszCaption != nullptr; ++pEntry) {
            pList->AddString(pEntry->pszCaption);
        }
        pList->SelectString(0, g_pictures[0].pszCaption);
    }

    BuildBoard(m_nGridSize);
    if (CWnd* pList = GetDlgItem(IDC_PICTURE_LIST)) {
        pList->SetAccessibleName("Picture");
    }
    SetAccessibleDescription("Mosaiq: a sliding-tile puzzle of team pictures that solves itself");

    m_solution.m_threadEvents.Register(static_cast<IThreadEvents*>(this));
    m_solution.m_moveEvents.Register(static_cast<ITileMoveEvents*>(this));

    CheckDlgButton(IDC_AUTO_RUN, BST_CHECKED);
    OnSolvePuzzle();
    return TRUE;
}

void CPuzzleDlg::SizeToPicture(int w, int h) {
    // Worked out on the client area, so that the frame a window manager draws (whatever
    // it is, and whether or not it is known yet) never takes room from the picture: the
    // picture with its margin on every side, then the strip that now runs from the top of
    // OK to the bottom, never narrower than the list needs with 10 pixels to spare.
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcNew(0, 0, w + 2 * m_nMargin, h + 2 * m_nMargin);
    if (CWnd* pOK = GetDlgItem(IDOK)) {
        CRect rcOK;
        pOK->GetWindowRect(&rcOK);
        ScreenToClient(&rcOK);
        rcNew.bottom += rcClient.bottom - rcOK.top;
    }
    if (CWnd* pList = GetDlgItem(IDC_PICTURE_LIST)) {
        CRect rcList;
        pList->GetWindowRect(&rcList);
        ScreenToClient(&rcList);
        if (rcNew.right < rcList.right + 10) {
            rcNew.right = rcList.right + 10;
        }
    }

    const int dy = rcNew.bottom - rcClient.bottom;
    for (int nID : kControlsBelowPicture) {
        if (CWnd* pControl = GetDlgItem(nID)) {
            CRect rc;
            pControl->GetWindowRect(&rc);
            rc.OffsetRect(0, dy);
            ScreenToClient(&rc);
            pControl->MoveWindow(&rc, TRUE);
        }
    }

    // The window around that client area keeps its top-left corner, unless it would then
    // reach past the screen's work area: then it moves up or left just enough.
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    ClientToScreen(&rcNew);
    CalcWindowRect(&rcNew);
    rcNew.OffsetRect(rcWindow.left - rcNew.left, rcWindow.top - rcNew.top);
    CRect rcWork;
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0)) {
        const int dx = std::min(std::max(0, rcNew.right - rcWork.right),
                                std::max(0, rcNew.left - rcWork.left));
        const int up = std::min(std::max(0, rcNew.bottom - rcWork.bottom),
                                std::max(0, rcNew.top - rcWork.top));
        rcNew.OffsetRect(-dx, -up);
    }
    MoveWindow(rcNew.left, rcNew.top, rcNew.Width(), rcNew.Height(), TRUE);
}

void CPuzzleDlg::OnSysCommand(UINT nID, LPARAM /*lParam*/) {
    if ((nID & 0xFFF0) == IDM_HINT) {
        OnHint();
    } else if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

void CPuzzleDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        Default();
    }
}

HCURSOR CPuzzleDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

// ---- Closing

void CPuzzleDlg::OnOK() {
    CDialog::OnOK();
}

void CPuzzleDlg::OnCancel() {
    BeginClosing();
    CDialog::OnCancel();
}

void CPuzzleDlg::BeginClosing() {
    m_bAbort.store(true);
    // From now on a worker's window call returns at once instead of waiting for this
    // thread, which stops serving them while it closes.
    AfxRefuseCrossThreadCalls();
}

BOOL CPuzzleDlg::DestroyWindow() {
    BeginClosing();
    if (IsSolveInProgress()) {
        m_solution.Cancel();
    }
    // Serving events meanwhile, wait at most CLOSE_WAIT_MS in all for the solve to end
    // and every worker this dialog started to be gone: nothing is freed under a thread.
    // Its window calls are refused from now on, so a scheduled worker ends in moments.
    m_bWorkersJoined =
        AfxPumpMessagesUntil(
            [this] {
                return !IsSolveInProgress() && m_solution.WaitForAllThreads(0) == WAIT_OBJECT_0;
            },
            CLOSE_WAIT_MS) != FALSE;
    if (!m_bWorkersJoined) {
        // A worker that has not ended may still reach the board, the tiles, the controls
        // and the thread-event list (Unregister would wait for its lock): all of it stays,
        // the window hidden, until the destructor has seen that worker end.
        return FALSE;
    }
    m_solution.m_threadEvents.Unregister(static_cast<IThreadEvents*>(this));
    FreeBoard();
    return CDialog::DestroyWindow();
}

void CPuzzleDlg::FreeBoard() {
    m_pTiles.reset();
    m_ppTileAtCell.reset();
    g_board.reset();
    m_pCellOfTile.reset();
    m_pTileBitmaps.reset();
    m_pPictureDC.reset();
}

// ---- Board build

CRect CPuzzleDlg::CellRect(int cell) const {
    const int row = cell / m_nGridSize;
    const int col = cell % m_nGridSize;
    const int left = m_nMargin + col * (m_nTileWidth + m_nGap);
    const int top = m_nMargin + row * (m_nTileHeight + m_nGap);
    return CRect(left, top, left + m_nTileWidth, top + m_nTileHeight);
}

void CPuzzleDlg::BuildBoard(int n) {
    const int nCells = n * n;

    m_pPictureDC.reset();
    m_bmpPicture.DeleteObject();
    m_bWholeShown.store(false);

    int row = 0;
    if (auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_PICTURE_LIST))) {
        row = pList->GetCurSel();
    }
    // With nothing selected the list gives CB_ERR; the first picture stands in.
    if (row < 0 || row >= PictureCount()) {
        row = 0;
    }
    m_nPictureRow = row;
    m_bmpPicture.LoadBitmap(g_pictures[row].nBitmapId);

    BITMAP bm{};
    m_bmpPicture.GetBitmap(&bm);
    SizeToPicture(bm.bmWidth, bm.bmHeight);

    m_nRows = n;
    m_nCols = n;
    m_nTileWidth = (bm.bmWidth - (n - 1) * m_nGap) / n;
    m_nTileHeight = (bm.bmHeight - (n - 1) * m_nGap) / n;

    g_board.reset();
    m_pTiles.reset();
    m_ppTileAtCell.reset();
    m_pCellOfTile.reset();
    m_pTileBitmaps.reset();

    m_pTiles = std::make_unique<CTileButton[]>(nCells);
    m_ppTileAtCell = std::make_unique<CTileButton*[]>(nCells);
    g_board = std::make_unique<std::int32_t[]>(nCells);
    m_pCellOfTile = std::make_unique<int[]>(nCells);
    m_pTileBitmaps = std::make_unique<CBitmap[]>(nCells);

    FillSolved(g_board.get(), n, m_nBlankPos);
    ShuffleBoard(g_board.get(), n, m_nBlankPos);

    CDC* pDC = GetDC();
    m_pPictureDC = std::make_unique<CDC>();
    m_pPictureDC->CreateCompatibleDC(pDC);
    m_pPictureDC->SelectObject(&m_bmpPicture);

    for (int p = 0; p < nCells; ++p) {
        const int t = g_board[p];
        const CRect rc = CellRect(p);

        CBitmap& tileImage = m_pTileBitmaps[p];
        tileImage.CreateCompatibleBitmap(pDC, m_nTileWidth, m_nTileHeight);
        CDC tileDC;
        tileDC.CreateCompatibleDC(pDC);
        CBitmap* pOld = tileDC.SelectObject(&tileImage);
        tileDC.BitBlt(0, 0, m_nTileWidth, m_nTileHeight, m_pPictureDC.get(), rc.left - m_nMargin,
                      rc.top - m_nMargin, SRCCOPY);
        tileDC.SelectObject(pOld);
        tileDC.DeleteDC();

        char text[8];
        std::snprintf(text, sizeof text, "%02d", t);
        m_pTiles[t].Create(text, BS_OWNERDRAW | BS_BITMAP, rc, this, TILE_ID_BASE + t);
        m_pTiles[t].ShowWindow(SW_SHOWNORMAL);

        m_ppTileAtCell[p] = &m_pTiles[t];
        m_pCellOfTile[t] = p;
    }
    // Every tile has its image and the blank's is hidden before anything is painted, so
    // the first frame at the new size is already the finished board.
    for (int t = 0; t < nCells; ++t) {
        m_pTiles[t].SetBitmap(m_pTileBitmaps[t]);
    }
    m_ppTileAtCell[m_nBlankPos]->ShowWindow(SW_HIDE);
    for (int t = 0; t < nCells; ++t) {
        NameTile(t);
        m_pTiles[t].UpdateWindow();
    }

    if (g_board[m_nBlankPos] != 0) {
        OutputDebugStringA(" !NULL!! \n ");
    }
    ReleaseDC(pDC);
}

bool CPuzzleDlg::LoadBoard(const std::int32_t* cells) {
    if (IsSolveInProgress() || m_bAbort.load() || !m_pTiles) {
        return false;
    }
    const int nCells = m_nGridSize * m_nGridSize;
    std::vector<bool> seen(nCells, false);
    int blank = -1;
    for (int p = 0; p < nCells; ++p) {
        const int t = cells[p];
        if (t < 0 || t >= nCells || seen[t]) {
            return false;
        }
        seen[t] = true;
        if (t == 0) {
            blank = p;
        }
    }

    // The same tables a build followed by moves leaves: tile 0 stays in cell 0, the
    // blank's entry is empty unless the blank is in cell 0.
    for (int p = 0; p < nCells; ++p) {
        g_board[p] = cells[p];
        const int t = cells[p];
        m_ppTileAtCell[p] = t == 0 ? nullptr : &m_pTiles[t];
        if (t != 0) {
            m_pCellOfTile[t] = p;
            m_pTiles[t].MoveWindow(CellRect(p), TRUE);
        }
    }
    m_pCellOfTile[0] = 0;
    m_pTiles[0].MoveWindow(CellRect(0), TRUE);
    if (blank == 0) {
        m_ppTileAtCell[0] = &m_pTiles[0];
    }
    m_nBlankPos = blank;

    m_bWholeShown.store(false);
    SetAllRaised(TRUE);
    m_pTiles[0].ShowWindow(SW_HIDE);
    for (int t = 0; t < nCells; ++t) {
        NameTile(t);
    }
    return true;
}

// ---- Tile moves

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
    UpdateWindow();

    // The tile's number is its place in m_pTiles (its control id less TILE_ID_BASE),
    // taken without a window call that a closing dialog could refuse.
    const int t = static_cast<int>(pTile - m_pTiles.get());
    m_ppTileAtCell[m_nBlankPos] = pTile;
    m_ppTileAtCell[p] = nullptr;
    m_pCellOfTile[t] = m_nBlankPos;
    m_nBlankPos = p;
    NameTile(t);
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

void CPuzzleDlg::AnimateTileMove(CWnd* pTile, const CRect& target, SlideDirection direction) {
    CRect cur = TilePlace(pTile);

    int distance = 0;
    int dx = 0;
    int dy = 0;
    switch (direction) {
    case SLIDE_UP:
        distance = cur.top - target.top;
        dy = -1;
        break;
    case SLIDE_DOWN:
        distance = target.top - cur.top;
        dy = 1;
        break;
    case SLIDE_LEFT:
        distance = cur.left - target.left;
        dx = -1;
        break;
    case SLIDE_RIGHT:
        distance = target.left - cur.left;
        dx = 1;
        break;
    }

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
    const int cell = m_pCellOfTile[nTile];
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
    // changed in between (a hand move, Reset, a solve) starts a new path from here.
    const int nCells = m_nRows * m_nCols;
    const std::vector<std::int32_t> board(g_board.get(), g_board.get() + nCells);
    if (board != m_hintBoard || m_nHintStep >= m_hintPath.size()) {
        m_hintPath = CPathRecorder::SolvePath(board.data(), m_nRows, m_nCols);
        m_nHintStep = 0;
    }
    if (m_nHintStep >= m_hintPath.size()) {
        return; // the whole picture: nothing to hint
    }
    const SolverMove move = m_hintPath[m_nHintStep++];
    MoveTileByHand(g_board[move.row * m_nCols + move.col]);
    m_hintBoard.assign(g_board.get(), g_board.get() + nCells);
}

// ---- Solve, cancel and Auto-Run

void CPuzzleDlg::StartSolve() {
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
    if (m_solution.m_hCancel != nullptr) {
        ResetEvent(m_solution.m_hCancel);
    }
    m_solution.m_thread.Close();
    if (FAILED(m_solution.Start(nullptr))) {
        EndSolve(); // no OnThreadEnd follows a failed start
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
        EnableControl(IDOK, TRUE);
        SetControlText(IDC_SOLVE_PUZZLE, "Solve");
        if (IsAutoRunChecked()) {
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
    EndSolve();
    return 1;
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

void CPuzzleDlg::OnTimer(UINT_PTR nIDEvent) {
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
