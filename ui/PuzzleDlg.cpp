// The puzzle dialog: opening, the picture fit, the About box, closing, and the board build.

#include "ui/PuzzleDlg.h"

#include "board/Board.h"
#include "platform/kernel/Kernel.h"
#include "ui/AboutDlg.h"
#include "ui/Pictures.h"
#include "ui/PuzzleMessages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace puzzle_msg;

namespace {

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
ON_WM_DROPFILES()
ON_BN_CLICKED(IDC_AUTO_RUN, &CPuzzleDlg::OnAutoRun)
ON_MESSAGE(WM_SOLVE_BEGIN, &CPuzzleDlg::OnSolveBegin)
ON_MESSAGE(WM_SOLVE_END, &CPuzzleDlg::OnSolveEnd)
ON_MESSAGE(WM_TILE_PLACE, &CPuzzleDlg::OnTilePlace)
ON_MESSAGE(WM_SLIDE_STEP, &CPuzzleDlg::OnSlideStep)
ON_MESSAGE(WM_TILE_SETTLED, &CPuzzleDlg::OnTileSettled)
END_MESSAGE_MAP()

// ---- Opening and layout

BOOL CPuzzleDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        std::string strOpenMenu;
        if (AfxLoadString(IDS_OPEN_PICTURE, strOpenMenu) && !strOpenMenu.empty()) {
            pSysMenu->AppendMenu(MF_STRING, IDM_OPEN_PICTURE, strOpenMenu.c_str());
        }
        std::string strSizeMenu;
        CMenu sizeMenu;
        if (AfxLoadString(IDS_SIZE, strSizeMenu) && sizeMenu.CreatePopupMenu()) {
            for (int n = MIN_GRID_SIZE; n <= MAX_GRID_SIZE; ++n) {
                const std::string text = std::to_string(n) + " x " + std::to_string(n);
                sizeMenu.AppendMenu(MF_STRING, GridSizeCommand(n), text.c_str());
            }
            if (pSysMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sizeMenu.m_hMenu),
                                     strSizeMenu.c_str())) {
                sizeMenu.Detach();
            }
            pSysMenu->CheckMenuRadioItem(GridSizeCommand(MIN_GRID_SIZE),
                                         GridSizeCommand(MAX_GRID_SIZE),
                                         GridSizeCommand(m_nGridSize), MF_BYCOMMAND);
        }
        std::string strHintMenu;
        if (AfxLoadString(IDS_HINT, strHintMenu) && !strHintMenu.empty()) {
            pSysMenu->AppendMenu(MF_STRING, IDM_HINT, strHintMenu.c_str());
        }
        std::string strFewestMenu;
        if (AfxLoadString(IDS_FEWEST_MOVES, strFewestMenu) && !strFewestMenu.empty()) {
            pSysMenu->AppendMenu(MF_STRING, IDM_FEWEST_MOVES, strFewestMenu.c_str());
            pSysMenu->CheckMenuItem(IDM_FEWEST_MOVES, MF_BYCOMMAND | MF_UNCHECKED);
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
    if (!m_startupFiles.empty()) {
        std::vector<OpenFailure> failures;
        if (const int first = AddPictures(m_startupFiles, failures); first >= 0) {
            if (auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_PICTURE_LIST))) {
                pList->SetCurSel(first);
            }
        }
        for (const OpenFailure& failure : failures) {
            std::fprintf(m_pStartupErrors, "mosaiq: %s: %s\n", PrintablePath(failure.path).c_str(),
                         failure.reason.c_str());
        }
        if (!failures.empty()) {
            std::fflush(m_pStartupErrors);
            m_strStartupFailures = FailureText(failures);
            SetTimer(OPEN_FAILURES_TIMER_ID, 0, nullptr); // once the window is up
        }
    }
    DragAcceptFiles(TRUE);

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
    if (m_bAbort.load()) {
        // A menu left open while the close began: nothing it offers may hold the close up.
        return;
    }
    if ((nID & 0xFFF0) == IDM_OPEN_PICTURE) {
        OnOpenPicture();
    } else if ((nID & 0xFFF0) == IDM_HINT) {
        OnHint();
    } else if ((nID & 0xFFF0) >= GridSizeCommand(MIN_GRID_SIZE) &&
               (nID & 0xFFF0) <= GridSizeCommand(MAX_GRID_SIZE)) {
        ChooseGridSize(static_cast<int>(((nID & 0xFFF0) - IDM_SIZE_BASE) / 16));
    } else if ((nID & 0xFFF0) == IDM_FEWEST_MOVES) {
        // Taken up by the next solve or hint; one running goes on as it began.
        m_bFewestMoves = !m_bFewestMoves;
        if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
            pSysMenu->CheckMenuItem(IDM_FEWEST_MOVES,
                                    MF_BYCOMMAND | (m_bFewestMoves ? MF_CHECKED : MF_UNCHECKED));
        }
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
    if (row < 0 || row >= PictureCount() + OwnPictureCount()) {
        row = 0;
    }
    m_nPictureRow = row;
    // A picture of the user's is read once, when it is opened, and cut from as it is.
    CBitmap* pPicture = &m_bmpPicture;
    if (row < PictureCount()) {
        m_bmpPicture.LoadBitmap(g_pictures[row].nBitmapId);
    } else {
        pPicture = m_ownPictures[row - PictureCount()].bitmap.get();
    }

    BITMAP bm{};
    pPicture->GetBitmap(&bm);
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
    m_pPictureDC->SelectObject(pPicture);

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
