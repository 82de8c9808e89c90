/*
 * Provides the dialog templates and handlers with which the window-layer tests drive a dialog and
 * read back what happened. Templates are registered before a dialog is created from them. Messages
 * and commands then arrive through the message map or an override, and most handlers append a text
 * entry to the shared log, so the order of entries is the order of events. Optional hooks let a
 * test add its own behaviour at set-up, on system commands and on timer ticks.
 */
#include "tests/window/TestDialog.h"

#include <algorithm>

namespace wintest {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_TABSTOP;

// Cancel has no WS_VISIBLE, so it exists as a control but stays hidden.
const DLGITEMTEMPLATE_DESC kTestItems[] = {
    {"button", IDOK, "OK", 0, 7, 102, 50, 14, kChild | WS_VISIBLE | BS_DEFPUSHBUTTON, 0},
    {"button", kSolveId, "Solve Puzzle", 0, 7, 122, 50, 14, kChild | WS_VISIBLE | BS_PUSHBUTTON, 0},
    {"combobox", kListId, nullptr, 0, 120, 124, 193, 66,
     kChild | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 0},
    {"button", IDCANCEL, "Cancel", 0, 7, 7, 50, 14, kChild | BS_PUSHBUTTON, 0},
    {"button", kAutoRunId, "Auto-Run", 0, 267, 112, 46, 10, kChild | WS_VISIBLE | BS_AUTOCHECKBOX,
     0},
};

const DLGTEMPLATE_DESC kTestTemplate{kTestDialogId,
                                     "Window layer test",
                                     0,
                                     0,
                                     320,
                                     143,
                                     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                         DS_MODALFRAME | DS_SETFONT,
                                     WS_EX_APPWINDOW,
                                     8,
                                     "MS Sans Serif",
                                     0,
                                     FALSE,
                                     DEFAULT_CHARSET,
                                     kTestItems};

const DLGITEMTEMPLATE_DESC kSmallItems[] = {
    {"static", IDC_STATIC, "Second line &text", 0, 40, 25, 119, 8, WS_CHILD | WS_VISIBLE | SS_LEFT,
     0},
    {"button", IDOK, "OK", 0, 178, 7, 50, 14, kChild | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP, 0},
};

const DLGTEMPLATE_DESC kSmallTemplate{kSmallDialogId,
                                      "Small",
                                      0,
                                      0,
                                      235,
                                      55,
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                          DS_SETFONT,
                                      0,
                                      8,
                                      "MS Sans Serif",
                                      0,
                                      FALSE,
                                      DEFAULT_CHARSET,
                                      kSmallItems};

} // namespace

void SetUpWindowTests() {
    AfxRegisterDialogTemplate(kTestTemplate);
    AfxRegisterDialogTemplate(kSmallTemplate);
    afxtest::InitTestApplication();
}

// Records the request before painting, so a test can count and inspect draws. The image is copied
// to the origin while the edge follows rcItem; the two line up because a button's item rectangle
// starts at 0,0.
void TestTile::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    draws.push_back({lpDrawItemStruct->CtlID, lpDrawItemStruct->CtlType, lpDrawItemStruct->rcItem,
                     lpDrawItemStruct->hwndItem});
    CDC* target = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC* windowDc = GetDC();
    CDC memory;
    memory.CreateCompatibleDC(windowDc);
    CBitmap* previous = nullptr;
    if (HBITMAP image = GetBitmap()) {
        previous = memory.SelectObject(CBitmap::FromHandle(image));
    }
    CRect rc(lpDrawItemStruct->rcItem);
    target->BitBlt(0, 0, rc.Width(), rc.Height(), &memory, 0, 0, SRCCOPY);
    if (raised) {
        target->DrawEdge(&rc, EDGE_RAISED, BF_RECT);
    }
    // A bitmap can be selected into only one device context at a time, so the image is released
    // here for the next draw.
    memory.SelectObject(previous);
    ReleaseDC(windowDc);
}

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_TIMER()
ON_BN_CLICKED(kSolveId, &TestDialog::OnSolve)
ON_CBN_SELCHANGE(kListId, &TestDialog::OnSelchangeList)
ON_BN_CLICKED(kAutoRunId, &TestDialog::OnAutoRun)
ON_MESSAGE(WM_TEST_THREAD, &TestDialog::OnTestThread)
END_MESSAGE_MAP()

BOOL TestDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // Sampled before WM_INITDIALOG returns, which is when a dialog with WS_VISIBLE is still to be
    // shown. The field starts as TRUE, so FALSE also proves this line ran.
    visibleAtInit = afxtest::IsVisible(m_hWnd) ? TRUE : FALSE;
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, kAboutCommand, "&About Test...");
    }
    if (onInit) {
        onInit(*this);
    }
    return TRUE;
}

BOOL TestDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A non-null pHandlerInfo only asks whether a handler exists, so it is not logged. A click on
    // kSolveId logs "cmd 1001 0" first, then "solve" from the handler the base call reaches.
    if (pHandlerInfo == nullptr) {
        log.push_back("cmd " + std::to_string(nID) + " " + std::to_string(nCode));
    }
    return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void TestDialog::OnOK() {
    log.push_back("OnOK");
    CDialog::OnOK();
}

void TestDialog::OnCancel() {
    log.push_back("OnCancel");
    CDialog::OnCancel();
}

BOOL TestDialog::DestroyWindow() {
    log.push_back("DestroyWindow");
    // The tile goes while its parent window still exists, so its own window is destroyed first.
    tile.reset();
    return CDialog::DestroyWindow();
}

bool TestDialog::Logged(const std::string& entry) const {
    // Matches whole entries: "cmd 1" does not find "cmd 1 0".
    return std::find(log.begin(), log.end(), entry) != log.end();
}

void TestDialog::OnSysCommand(UINT nID, LPARAM) {
    log.push_back("sys " + std::to_string(nID));
    // A hook replaces the default handling entirely, so a command such as SC_CLOSE then does
    // nothing unless the hook acts on it.
    if (onSysCommand) {
        onSysCommand(*this, nID);
    } else {
        Default();
    }
}

void TestDialog::OnTimer(UINT_PTR nIDEvent) {
    log.push_back("timer " + std::to_string(nIDEvent));
    timerThread = std::this_thread::get_id();
    if (onTimer) {
        onTimer(*this, nIDEvent);
    }
}

void TestDialog::OnSolve() {
    log.push_back("solve");
}

void TestDialog::OnSelchangeList() {
    auto* list = static_cast<CComboBox*>(GetDlgItem(kListId));
    // Logs the zero-based index, or -1 when nothing is selected.
    log.push_back("selchange " + std::to_string(list->GetCurSel()));
}

void TestDialog::OnAutoRun() {
    // An auto checkbox toggles before it notifies, so this is the new state: 1 when just checked.
    log.push_back("autorun " + std::to_string(IsDlgButtonChecked(kAutoRunId)));
}

LRESULT TestDialog::OnTestThread(WPARAM wParam, LPARAM) {
    testMessageThread = std::this_thread::get_id();
    ++testMessages;
    // The reply depends on the input, so a sender passing 21 gets 42 back.
    return static_cast<LRESULT>(wParam) * 2;
}

} // namespace wintest
