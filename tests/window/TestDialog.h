#pragma once
// A small dialog for the window-layer tests, laid out like the puzzle dialog's controls,
// that logs every message and command it gets.

#include "platform/window/Afx.h"
#include "platform/window/TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wintest {

inline constexpr UINT kTestDialogId = 7102;
inline constexpr UINT kSmallDialogId = 7100;
inline constexpr int kSolveId = 1001;
inline constexpr int kListId = 1007;
inline constexpr int kAutoRunId = 1011;
inline constexpr UINT kAboutCommand = 0x0010;
inline constexpr UINT WM_TEST_THREAD = WM_USER + 1;

// Registers the test templates and starts the toolkit (idempotent).
void SetUpWindowTests();

// An owner-drawn button that paints its bitmap and a raised edge, and logs each DrawItem.
class TestTile : public CButton {
public:
    struct Draw {
        UINT ctlId;
        UINT ctlType;
        RECT rcItem;
        HWND hwndItem;
    };
    std::vector<Draw> draws;
    BOOL raised = TRUE;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};

class TestDialog : public CDialog {
public:
    explicit TestDialog(UINT templateId = kTestDialogId, CWnd* parent = nullptr)
        : CDialog(templateId, parent) {}

    std::vector<std::string> log;
    std::function<void(TestDialog&)> onInit;
    std::function<void(TestDialog&, UINT)> onSysCommand; // instead of Default()
    std::function<void(TestDialog&, UINT_PTR)> onTimer;
    BOOL visibleAtInit = TRUE;
    std::thread::id timerThread;
    std::thread::id testMessageThread;
    int testMessages = 0; // WM_TEST_THREAD handled so far
    std::unique_ptr<TestTile> tile;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

    bool Logged(const std::string& entry) const;

protected:
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSolve();
    void OnSelchangeList();
    void OnAutoRun();
    LRESULT OnTestThread(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

} // namespace wintest
