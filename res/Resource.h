#pragma once
// Resource and control ids of the program: dialog templates, strings, icon, pictures and
// the controls of the two dialogs.

// About box.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
// Puzzle dialog and the program icon.
#define IDD_PUZZLE_DIALOG 102
#define IDR_MAINFRAME 128

// The nine pictures.
#define IDB_VX_BOX 129
#define IDB_JAPAN_TEAM 131
#define IDB_FULL_TEAM 134
#define IDB_DEV_TEAM 135
#define IDB_QUALITY_ASSURANCE 136
#define IDB_MANAGEMENT_TEAM 138
#define IDB_DUBLIN_TEAM 139
#define IDB_KOREA_TEAM 140
#define IDB_TAIWAN_TEAM 141

// Controls of the puzzle dialog (OK and the hidden Cancel use IDOK and IDCANCEL).
#define IDC_SOLVE_PUZZLE 1001
#define IDC_RESET_PUZZLE 1002
#define IDC_PICTURE_LIST 1007
#define IDC_AUTO_RUN 1011

// The About item of the dialog's menu, as it arrives with WM_SYSCOMMAND.
#define IDM_ABOUTBOX 0x0010
// The Hint item of the dialog's menu, and its text.
#define IDM_HINT 0x0020
#define IDS_HINT 103
// The Open Picture item of the dialog's menu, and its text.
#define IDM_OPEN_PICTURE 0x0030
#define IDS_OPEN_PICTURE 104
// The Size submenu, and its items: n x n, for n = 3 .. 6, is IDM_SIZE_BASE + 16 * n.
#define IDS_SIZE 110
#define IDM_SIZE_BASE 0x0100
#define IDM_SIZE_3 0x0130
#define IDM_SIZE_4 0x0140
#define IDM_SIZE_5 0x0150
#define IDM_SIZE_6 0x0160
// The Fewest Moves check item of the dialog's menu, and its text.
#define IDM_FEWEST_MOVES 0x0050
#define IDS_FEWEST_MOVES 111
