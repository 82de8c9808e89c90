// Dialog units, window and client rectangles, moving windows and the system metrics the
// layout relies on.

#include "tests/window/TestDialog.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

// Opens a live modal dialog and checks the sizes, positions, states and handles of the dialog and
// its controls against Win32 behaviour. RunModal passes the running dialog to a callback, which
// makes its checks and then closes the dialog with PressEscape. ClientRectOf puts control
// rectangles into the dialog's client coordinates, so expected values do not depend on where the
// dialog stands on the screen. What must hold once the window is gone is checked after RunModal
// returns.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpWindowTests(); }
};

// GetWindowRect answers in screen coordinates, and ScreenToClient then shifts both corners by the
// dialog's client origin. The id must name an existing child, because the pointer is used without
// a null check.
CRect ClientRectOf(CWnd& dialog, int id) {
    CRect rc;
    dialog.GetDlgItem(id)->GetWindowRect(&rc);
    dialog.ScreenToClient(&rc);
    return rc;
}

TEST_F(GeometryTest, DialogUnitsBecomePixelsWithTheBaseUnitsOfAnEightPointFont) {
    // 6 x 13 pixels per 4 x 8 dialog units at 96 dpi (the offscreen screen's dpi).
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32) << "the table below is for 96 dpi";
    struct Case {
        int id;
        CRect expected;
    };
    // Sizes round to the nearest pixel: 50 units across give 50 * 6 / 4 = 75, and 14 units down
    // give 14 * 13 / 8 = 22.75, so 23.
    const Case cases[] = {
        {IDOK, CRect(11, 166, 11 + 75, 166 + 23)},
        {kSolveId, CRect(11, 198, 11 + 75, 198 + 23)},
        {kAutoRunId, CRect(401, 182, 401 + 69, 182 + 16)},
    };
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CRect client;
        d.GetClientRect(&client);
        EXPECT_EQ(client, CRect(0, 0, 480, 232));
        for (const Case& c : cases) {
            EXPECT_EQ(ClientRectOf(d, c.id), c.expected) << c.id;
        }
        // The list is one line high when closed, whatever the template's dropped height.
        const CRect list = ClientRectOf(d, kListId);
        EXPECT_EQ(list.TopLeft(), CPoint(180, 202));
        EXPECT_EQ(list.Width(), 290);
        EXPECT_LT(list.Height(), 40);
        EXPECT_EQ(afxtest::FontPointSize(d.m_hWnd), 8);
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(GeometryTest, MovingTheDialogKeepsWindowAndClientConsistent) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CRect before;
        d.GetWindowRect(&before);
        CRect client;
        d.GetClientRect(&client);
        // MoveWindow sets the outer size, so the frame's share is measured first and must come off
        // the new size to give the new client area.
        const int frameX = before.Width() - client.Width();
        const int frameY = before.Height() - client.Height();

        // Grow from the same top-left corner, as the picture fit does.
        d.MoveWindow(before.left, before.top, 548, 520);
        CRect after;
        d.GetWindowRect(&after);
        EXPECT_EQ(after, CRect(before.left, before.top, before.left + 548, before.top + 520));
        d.GetClientRect(&client);
        EXPECT_EQ(client.Width(), 548 - frameX);
        EXPECT_EQ(client.Height(), 520 - frameY);

        // A child moves in its parent's client coordinates, and reports back the same.
        CWnd* ok = d.GetDlgItem(IDOK);
        CRect target(11, 400, 86, 423);
        ok->MoveWindow(&target);
        EXPECT_EQ(ClientRectOf(d, IDOK), target);
        CPoint corner(target.left, target.top);
        d.ClientToScreen(&corner);
        CRect screen;
        ok->GetWindowRect(&screen);
        EXPECT_EQ(screen.TopLeft(), corner);
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(GeometryTest, ShowHideEnableAndTextKeepTheirWin32Meaning) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CWnd* cancel = d.GetDlgItem(IDCANCEL);
        EXPECT_FALSE(afxtest::IsVisible(cancel->m_hWnd)); // not WS_VISIBLE in the template
        EXPECT_FALSE(afxtest::IsShown(cancel->m_hWnd));
        // ShowWindow returns whether the window was visible before the call, not whether it
        // succeeded: FALSE here, TRUE for the hide below.
        EXPECT_EQ(cancel->ShowWindow(SW_SHOWNORMAL), FALSE);
        EXPECT_TRUE(afxtest::IsVisible(cancel->m_hWnd));
        EXPECT_EQ(cancel->ShowWindow(SW_HIDE), TRUE);
        EXPECT_FALSE(afxtest::IsShown(cancel->m_hWnd));

        CWnd* solve = d.GetDlgItem(kSolveId);
        // EnableWindow returns whether the window was disabled before: enabled gives FALSE, then
        // the two calls on the disabled button both give TRUE.
        EXPECT_EQ(solve->EnableWindow(FALSE), FALSE);
        EXPECT_EQ(solve->EnableWindow(FALSE), TRUE);
        EXPECT_EQ(solve->EnableWindow(TRUE), TRUE);
        EXPECT_TRUE(solve->IsWindowEnabled());

        std::string text;
        solve->GetWindowText(text);
        EXPECT_EQ(text, "Solve Puzzle");
        EXPECT_EQ(afxtest::WindowTitle(d.m_hWnd), "Window layer test");
        EXPECT_TRUE(afxtest::IsDefaultButton(d.GetDlgItem(IDOK)->m_hWnd));
        EXPECT_FALSE(afxtest::IsDefaultButton(solve->m_hWnd));
        // The handle must lead back to the very same C++ object, not to another wrapper for the
        // same window.
        EXPECT_EQ(CWnd::FromHandle(solve->m_hWnd), solve);
        EXPECT_FALSE(d.IsIconic());
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(GeometryTest, SystemMetricsTheLayoutUses) {
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 19);
}

TEST_F(GeometryTest, OperationsOnADestroyedWindowFailQuietly) {
    TestDialog dialog;
    CWnd* solve = nullptr;
    HWND stale = nullptr;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        solve = d.GetDlgItem(kSolveId);
        // The handle is copied while the window lives, because the checks below need its old value
        // after the window has been destroyed.
        stale = solve->m_hWnd;
        afxtest::PressEscape(d.m_hWnd);
    });
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_EQ(::SendMessage(stale, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(CWnd::FromHandle(stale), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(kSolveId), nullptr);
}

} // namespace
