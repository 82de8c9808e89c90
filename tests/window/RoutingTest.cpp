// Message routing through the real widgets: notifications, message maps, OnCmdMsg,
// reflection to DrawItem, timers, the context menu and every way a dialog closes.

#include "tests/window/TestDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace wintest;
using afxtest::PumpUntil;

namespace {

// Drives a live modal dialog with simulated clicks, keys, menu choices and timers, and checks
// which handlers run and in what order. TestDialog writes the messages it gets to a text log,
// which a test clears before an action and then compares or searches. The hooks onInit,
// onSysCommand and onTimer let a test put its own code into a handler, and the function given to
// RunModal acts as the user while the loop runs. After each test the fixture expects no live
// windows, buttons, timers or device contexts.
class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpWindowTests(); }
    // Runs after the test body has returned and its local dialogs, tiles and device contexts have
    // been destroyed, so anything still counted has leaked. Bitmaps are not checked here; the
    // owner-draw test checks them itself.
    void TearDown() override {
        const afxtest::LiveObjects live = afxtest::GetLiveObjects();
        EXPECT_EQ(live.windows, 0);
        EXPECT_EQ(live.buttons, 0);
        EXPECT_EQ(live.timers, 0);
        EXPECT_EQ(live.dcs, 0);
    }
};

// The cast is unchecked, so kListId must name a combo box in the given dialog.
CComboBox* List(CWnd& dialog) {
    return static_cast<CComboBox*>(dialog.GetDlgItem(kListId));
}

TEST_F(RoutingTest, InitDialogRunsBeforeTheWindowIsShownAndFocusGoesToTheFirstTabStop) {
    TestDialog dialog;
    bool shownInLoop = false;
    bool okFocused = false;
    // The flags are taken while the loop runs, because the window no longer exists once RunModal
    // returns. The dialog object outlives its window, and its handle is then null.
    afxtest::RunModal(dialog, [&](CDialog& d) {
        shownInLoop = afxtest::IsVisible(d.m_hWnd);
        okFocused = afxtest::HasFocus(d.GetDlgItem(IDOK)->m_hWnd);
        afxtest::PressEscape(d.m_hWnd);
    });
    EXPECT_FALSE(dialog.visibleAtInit);
    EXPECT_TRUE(shownInLoop);
    EXPECT_TRUE(okFocused);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(RoutingTest, UserClicksReachTheirHandlersThroughOnCmdMsg) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        dialog.log.clear();
        EXPECT_TRUE(afxtest::ClickDlgItem(d, kSolveId));
        // The numbers are the control id and the notification code, and BN_CLICKED is 0. The
        // command line comes first because OnCmdMsg sees the command before the mapped handler
        // runs.
        EXPECT_EQ(dialog.log, (std::vector<std::string>{"cmd 1001 0", "solve"}));

        // A disabled or hidden control cannot be clicked.
        dialog.log.clear();
        d.GetDlgItem(kSolveId)->EnableWindow(FALSE);
        EXPECT_FALSE(afxtest::ClickDlgItem(d, kSolveId));
        // Cancel needs no preparation, since the template leaves it hidden, while the solve button
        // had to be disabled first.
        EXPECT_FALSE(afxtest::ClickDlgItem(d, IDCANCEL));
        EXPECT_TRUE(dialog.log.empty());
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, AutoCheckBoxTogglesBeforeBnClickedAndCheckDlgButtonNotifiesNothing) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        dialog.log.clear();
        // Setting the check from code must change the state without a notification, so the log
        // stays empty through both calls.
        d.CheckDlgButton(kAutoRunId, BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(kAutoRunId), static_cast<UINT>(BST_CHECKED));
        d.CheckDlgButton(kAutoRunId, BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(kAutoRunId), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_TRUE(dialog.log.empty());

        afxtest::ClickDlgItem(d, kAutoRunId);
        afxtest::ClickDlgItem(d, kAutoRunId);
        // The box starts unchecked, so the handler sees 1 after the first click and 0 after the
        // second. Toggling after the notification would give 0 and then 1.
        EXPECT_EQ(dialog.log,
                  (std::vector<std::string>{"cmd 1011 0", "autorun 1", "cmd 1011 0", "autorun 0"}));
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, SelChangeComesOnlyFromTheUsersChoice) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CComboBox* list = List(d);
        for (const char* caption : {"VX Box", "Full Team", "Dev Team"}) {
            list->AddString(caption);
        }
        dialog.log.clear();
        // Both ways of selecting from code return the new index and send no notification. They
        // leave entry 0 selected, so the user's choice of entry 1 below is a real change.
        EXPECT_EQ(list->SetCurSel(2), 2);
        EXPECT_EQ(list->SelectString(0, "VX Box"), 0);
        EXPECT_TRUE(dialog.log.empty());

        EXPECT_TRUE(afxtest::ChooseListItem(list->m_hWnd, 1));
        // The 1 after the id is CBN_SELCHANGE, and the 1 after selchange is the entry chosen. The
        // selection is already updated when the handler runs.
        EXPECT_EQ(dialog.log, (std::vector<std::string>{"cmd 1007 1", "selchange 1"}));

        dialog.log.clear();
        list->EnableWindow(FALSE);
        EXPECT_FALSE(afxtest::ChooseListItem(list->m_hWnd, 2));
        EXPECT_TRUE(dialog.log.empty());
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, ListKeepsInsertionOrderAndSearchesLikeTheSystemList) {
    struct Case {
        int startAfter;
        const char* text;
        int expected;
    };
    // The entries are VX Box 0, Full Team 1, Dev Team 2 and Dublin Team 3. Searching "D" after 2
    // starts at 3 and finds Dublin Team; after 3 it wraps to 0, passes two entries without a match
    // and stops at 2.
    const Case cases[] = {
        {0, "VX Box", 0},        // search starts after entry 0 and wraps around to it
        {-1, "dev", 2},          // case-insensitive prefix from the start
        {2, "D", 3},             // the next match after the start
        {3, "D", 2},             // wraps past the end
        {-1, "Nothing", CB_ERR}, // no match leaves the selection alone
    };
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CComboBox* list = List(d);
        EXPECT_EQ(list->GetCurSel(), CB_ERR);
        for (const char* caption : {"VX Box", "Full Team", "Dev Team", "Dublin Team"}) {
            list->AddString(caption);
        }
        EXPECT_EQ(afxtest::ListItems(list->m_hWnd),
                  (std::vector<std::string>{"VX Box", "Full Team", "Dev Team", "Dublin Team"}));
        EXPECT_EQ(list->GetCount(), 4);
        for (const Case& c : cases) {
            // Every case starts from entry 1, which no case expects as its match, so a failed
            // search that moved the selection would show.
            list->SetCurSel(1);
            EXPECT_EQ(list->SelectString(c.startAfter, c.text), c.expected) << c.text;
            EXPECT_EQ(list->GetCurSel(), c.expected == CB_ERR ? 1 : c.expected) << c.text;
        }
        // Index 4 is one past the last entry. Unlike a failed search, this clears the selection,
        // which was still 1 from the last case.
        EXPECT_EQ(list->SetCurSel(4), CB_ERR);
        EXPECT_EQ(list->GetCurSel(), CB_ERR);
        EXPECT_EQ(afxtest::ListItems(list->m_hWnd).at(3), "Dublin Team");
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, CommandsWithoutAMapEntryStillPassOnCmdMsg) {
    TestDialog dialog;
    // The tile is created in the init hook because its parent window must exist by then. The
    // dialog object owns it through the unique_ptr, so it is still there when the loop runs.
    dialog.onInit = [](TestDialog& d) {
        d.tile = std::make_unique<TestTile>();
        d.tile->Create("07", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | BS_BITMAP,
                       CRect(10, 10, 74, 98), &d, 9007);
    };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        dialog.log.clear();
        EXPECT_TRUE(afxtest::Click(dialog.tile->m_hWnd));
        // No map entry handles 9007, so the log holds the OnCmdMsg line alone, with no handler
        // line after it.
        EXPECT_EQ(dialog.log, (std::vector<std::string>{"cmd 9007 0"}));
        EXPECT_EQ(d.GetDlgItem(9007), dialog.tile.get());
        std::string text;
        dialog.tile->GetWindowText(text);
        EXPECT_EQ(text, "07");
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, OwnerDrawPaintsThroughDrawItemWithTheButtonsBitmap) {
    TestDialog dialog;
    CBitmap picture;
    dialog.onInit = [&](TestDialog& d) {
        CDC* windowDc = d.GetDC();
        ASSERT_TRUE(picture.CreateCompatibleBitmap(windowDc, 64, 88));
        CDC memory;
        memory.CreateCompatibleDC(windowDc);
        CBitmap* old = memory.SelectObject(&picture);
        CRect all(0, 0, 64, 88);
        // The fill reaches the picture because it is selected into the memory DC. RGB(10, 200, 30)
        // is 0A, C8, 1E in hexadecimal, hence the 0x0AC81E in the pixel checks below.
        afxtest::FillRect(memory.m_hDC, all, RGB(10, 200, 30));
        // The old bitmap goes back in before the memory DC is destroyed, so the picture is no
        // longer selected anywhere when the tile takes it.
        memory.SelectObject(old);
        d.ReleaseDC(windowDc);

        d.tile = std::make_unique<TestTile>();
        d.tile->Create("00", WS_CHILD | BS_OWNERDRAW | BS_BITMAP, CRect(10, 10, 74, 98), &d, 9000);
        d.tile->ShowWindow(SW_SHOWNORMAL);
        // SetBitmap returns the image it replaces, and a new button has none. The button does not
        // take ownership: the test deletes the picture itself after the dialog has closed.
        EXPECT_EQ(d.tile->SetBitmap(picture), nullptr);
    };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        TestTile& tile = *dialog.tile;
        EXPECT_EQ(tile.GetBitmap(), static_cast<HBITMAP>(picture));
        // Drops the draws recorded when the tile was first shown. UpdateWindow then paints the
        // invalid area at once, so the last record belongs to this request.
        tile.draws.clear();
        tile.InvalidateRect(nullptr);
        tile.UpdateWindow();
        ASSERT_FALSE(tile.draws.empty());
        EXPECT_EQ(tile.draws.back().ctlId, 9000u);
        EXPECT_EQ(tile.draws.back().ctlType, ODT_BUTTON);
        EXPECT_EQ(tile.draws.back().hwndItem, tile.m_hWnd);
        // The item rectangle is in the button's own client coordinates: the tile at (10, 10)-(74,
        // 98) in the dialog reports (0, 0)-(64, 88).
        EXPECT_EQ(CRect(tile.draws.back().rcItem), CRect(0, 0, 64, 88));

        struct Probe {
            int x, y;
            std::uint32_t rgb;
        };
        // The edge is two pixels deep on each side. On a 64 x 88 tile the outer ring is at 0 and
        // at 63 or 87, the inner ring at 1 and at 62 or 86, and the picture shows inside them.
        const Probe raised[] = {
            {0, 0, 0xC0C0C0},   // outer light
            {63, 87, 0x000000}, // outer dark shadow
            {1, 1, 0xFFFFFF},   // inner highlight
            {62, 86, 0x808080}, // inner shadow
            {32, 44, 0x0AC81E}, // the picture itself
        };
        afxtest::Image shot = afxtest::GrabWindow(tile.m_hWnd);
        ASSERT_EQ(shot.width, 64);
        for (const Probe& p : raised) {
            EXPECT_EQ(shot.At(p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
        }
        // A slide step: after the move and the dialog's UpdateWindow the window shows the
        // tile at its new place at once (its pixels shifted there or painted anew, at most
        // one paint), and the dialog where it stood.
        const std::uint32_t background = afxtest::GrabShown(d.m_hWnd).At(5, 5) & 0xFFFFFF;
        tile.draws.clear();
        tile.MoveWindow(20, 10, 64, 88);
        d.UpdateWindow();
        EXPECT_LE(tile.draws.size(), 1u);
        const afxtest::Image shown = afxtest::GrabShown(d.m_hWnd);
        // The dialog's pixels are read at the tile's new origin (20, 10): first the middle of the
        // picture, then the dark bottom right corner of the edge.
        EXPECT_EQ(shown.At(20 + 32, 10 + 44) & 0xFFFFFF, 0x0AC81Eu);
        EXPECT_EQ(shown.At(20 + 63, 10 + 87) & 0xFFFFFF, 0x000000u);
        // Column 15 was under the tile while it stood at 10 and is free now that it starts at 20,
        // so the dialog's background must be back there.
        EXPECT_EQ(shown.At(15, 50) & 0xFFFFFF, background);
        tile.MoveWindow(10, 10, 64, 88);
        d.UpdateWindow();
        // With the edge turned off, the corner pixel that was outer light must show the picture's
        // own colour.
        tile.raised = FALSE;
        shot = afxtest::GrabWindow(tile.m_hWnd);
        EXPECT_EQ(shot.At(0, 0) & 0xFFFFFF, 0x0AC81Eu);
        // The dialog shows the tile in its place.
        afxtest::Image whole = afxtest::GrabWindow(d.m_hWnd);
        EXPECT_EQ(whole.At(40, 50) & 0xFFFFFF, 0x0AC81Eu);
        afxtest::PressEscape(d.m_hWnd);
    });
    // Deleted by hand before the count, because the picture is still in scope here and its
    // destructor has not run.
    EXPECT_EQ(picture.DeleteObject(), TRUE);
    EXPECT_EQ(afxtest::GetLiveObjects().bitmaps, 0);
}

// Paints a band of its client area itself, then lets the default painting do the rest.
class PaintingDialog : public TestDialog {
public:
    int paints = 0;

protected:
    // The default painting runs after the band is filled and must leave it standing, since the
    // test looks for the band's colour at (5, 5).
    void OnPaint() {
        ++paints;
        CPaintDC dc(this);
        CRect band(0, 0, 40, 12);
        afxtest::FillRect(dc.m_hDC, band, RGB(200, 20, 90));
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

// Naming TestDialog as the base lets messages without an entry here, such as WM_TIMER, go on to
// its map.
BEGIN_MESSAGE_MAP(PaintingDialog, TestDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(RoutingTest, WmPaintReachesOnPaintWithAPaintDcThatDrawsOnTheWindow) {
    PaintingDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        const afxtest::Image shot = afxtest::GrabWindow(d.m_hWnd);
        EXPECT_GT(dialog.paints, 0);
        // RGB(200, 20, 90) is 0xC8145A. The band is 40 pixels wide, so (5, 5) lies inside it and
        // (45, 5) outside.
        EXPECT_EQ(shot.At(5, 5) & 0xFFFFFF, 0xC8145Au);
        EXPECT_NE(shot.At(45, 5) & 0xFFFFFF, 0xC8145Au);
        // Outside WM_PAINT a paint DC draws nothing and does no harm.
        CPaintDC outside(&d);
        CRect band(0, 0, 5, 5);
        afxtest::FillRect(outside.m_hDC, band, RGB(1, 2, 3));
        // The map of the base class still routes what this one lacks.
        afxtest::DeliverTimer(d.m_hWnd, 9);
        EXPECT_TRUE(dialog.Logged("timer 9"));
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, TimersDeliverWmTimerWithTheirIdOnTheUserInterfaceThread) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        dialog.log.clear();
        // Id 0 is a valid timer id for a window, but a return of 0 means failure, so SetTimer
        // answers 1 here.
        EXPECT_EQ(d.SetTimer(0, 5000, nullptr), 1u);
        UINT elapse = 0;
        EXPECT_TRUE(afxtest::IsTimerArmed(d.m_hWnd, 0, &elapse));
        EXPECT_EQ(elapse, 5000u);
        d.SetTimer(0, 1, nullptr); // re-arming restarts with the new time
        EXPECT_TRUE(PumpUntil([&] { return dialog.Logged("timer 0"); }));
        EXPECT_EQ(dialog.timerThread, std::this_thread::get_id());
        // The first call removes the timer, and the second returns FALSE because none with that id
        // is left.
        EXPECT_TRUE(d.KillTimer(0));
        EXPECT_FALSE(d.KillTimer(0));
        EXPECT_FALSE(afxtest::IsTimerArmed(d.m_hWnd, 0));

        // Armed from another thread, it still fires here.
        dialog.log.clear();
        std::atomic<bool> armed{false};
        std::thread worker([&] {
            d.SetTimer(3, 1, nullptr);
            armed = true;
        });
        // Pumping comes before the join, so this thread goes on handling events while the worker
        // arms the timer. Waiting for the flag as well makes sure that SetTimer has returned in
        // the worker.
        EXPECT_TRUE(PumpUntil([&] { return armed.load() && dialog.Logged("timer 3"); }));
        worker.join();
        EXPECT_EQ(dialog.timerThread, std::this_thread::get_id());
        d.KillTimer(3);

        // No timer 42 was armed; the message is delivered directly, which tests the routing
        // without any waiting.
        afxtest::DeliverTimer(d.m_hWnd, 42);
        EXPECT_TRUE(dialog.Logged("timer 42"));
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, ContextMenuHoldsCloseThenTheAppendedItems) {
    TestDialog dialog;
    UINT chosen = 0;
    dialog.onSysCommand = [&](TestDialog& d, UINT id) {
        if (id == kAboutCommand) {
            chosen = id;
        } else {
            // Other system commands must go on to the default handling, or choosing Close would no
            // longer close the dialog.
            d.Default();
        }
    };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(d.m_hWnd);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].text, "Close");
        EXPECT_EQ(items[0].id, SC_CLOSE);
        EXPECT_TRUE(items[1].separator);
        EXPECT_EQ(items[2].text, "&About Test...");
        EXPECT_EQ(items[2].id, kAboutCommand);

        EXPECT_TRUE(afxtest::MenuKeyOpensMenu(d.m_hWnd));
        EXPECT_TRUE(afxtest::ShiftF10OpensMenu(d.m_hWnd));
        EXPECT_TRUE(afxtest::RightClickOpensMenu(d.m_hWnd, POINT{300, 20}));
        // A right click on a control is not a click on the dialog.
        CRect ok;
        d.GetDlgItem(IDOK)->GetWindowRect(&ok);
        d.ScreenToClient(&ok);
        EXPECT_FALSE(afxtest::RightClickOpensMenu(d.m_hWnd, ok.TopLeft()));
        EXPECT_TRUE(afxtest::IsVisible(d.m_hWnd));

        EXPECT_TRUE(afxtest::ChooseContextMenuItem(d.m_hWnd, kAboutCommand));
        EXPECT_EQ(chosen, kAboutCommand);
        // An id that is not in the menu cannot be chosen. The log writes ids in decimal, so the
        // line below belongs to the About choice.
        EXPECT_FALSE(afxtest::ChooseContextMenuItem(d.m_hWnd, 0x0020));
        EXPECT_TRUE(dialog.Logged("sys 16"));
        afxtest::PressEscape(d.m_hWnd);
    });
    // Reverting gives the default menu back on the next dialog.
    TestDialog plain;
    // GetSystemMenu(TRUE) throws away the changes and returns null, so only Close is left of the
    // three items above.
    plain.onInit = [](TestDialog& d) { EXPECT_EQ(d.GetSystemMenu(TRUE), nullptr); };
    afxtest::RunModal(plain, [](CDialog& d) {
        EXPECT_EQ(afxtest::ContextMenuItems(d.m_hWnd).size(), 1u);
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, ContextMenuHoldsSubmenusWithRadioAndGreyedItems) {
    constexpr UINT kOne = 0x0130;
    constexpr UINT kTwo = 0x0140;
    TestDialog dialog;
    UINT chosen = 0;
    dialog.onSysCommand = [&](TestDialog& d, UINT id) {
        if (id == kOne || id == kTwo) {
            chosen = id;
        } else {
            d.Default();
        }
    };
    dialog.onInit = [&](TestDialog& d) {
        CMenu* pMenu = d.GetSystemMenu(FALSE);
        ASSERT_NE(pMenu, nullptr);
        CMenu sub;
        ASSERT_TRUE(sub.CreatePopupMenu());
        EXPECT_TRUE(sub.AppendMenu(MF_STRING, kOne, "&One"));
        EXPECT_TRUE(sub.AppendMenu(MF_STRING, kTwo, "&Two"));
        // 12345 is not the handle of a popup menu, so the append must fail and add no item; the
        // count of four below relies on that.
        EXPECT_FALSE(pMenu->AppendMenu(MF_POPUP, 12345, "&No such popup"));
        // Detach gives up the handle, so the destructor of sub does not destroy a popup that now
        // belongs to the parent menu.
        ASSERT_TRUE(pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "&Sub"));
        // The call is made on the parent, and MF_BYCOMMAND finds the items inside the submenu. The
        // failing call after it must leave the mark on kTwo.
        EXPECT_TRUE(pMenu->CheckMenuRadioItem(kOne, kTwo, kTwo, MF_BYCOMMAND));
        EXPECT_FALSE(pMenu->CheckMenuRadioItem(kOne, kTwo, 0x0999, MF_BYCOMMAND));
        // EnableMenuItem returns the state before the call: enabled the first time, greyed the
        // second, and -1 for an id the menu does not hold.
        EXPECT_EQ(pMenu->EnableMenuItem(kOne, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
        EXPECT_EQ(pMenu->EnableMenuItem(kOne, MF_BYCOMMAND | MF_GRAYED), MF_GRAYED);
        EXPECT_EQ(pMenu->EnableMenuItem(0x0999, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));
        CMenu unused; // never appended: it goes with its CMenu
        EXPECT_TRUE(unused.CreatePopupMenu());
    };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(d.m_hWnd);
        ASSERT_EQ(items.size(), 4u); // Close, the test's About, the submenu
        EXPECT_EQ(items[3].text, "&Sub");
        EXPECT_EQ(items[3].id, 0u);
        ASSERT_EQ(items[3].items.size(), 2u);
        const afxtest::MenuItem& one = items[3].items[0];
        const afxtest::MenuItem& two = items[3].items[1];
        EXPECT_EQ(one.text, "&One");
        // Being in the radio group makes both items radio items, but only kTwo carries the mark.
        // kOne is also greyed from the init hook.
        EXPECT_TRUE(one.radio && !one.checked && !one.enabled);
        EXPECT_TRUE(two.radio && two.checked && two.enabled);

        // A greyed item cannot be picked; the other reaches OnSysCommand from the submenu.
        EXPECT_FALSE(afxtest::ChooseContextMenuItem(d.m_hWnd, kOne));
        EXPECT_TRUE(afxtest::ChooseContextMenuItem(d.m_hWnd, kTwo));
        EXPECT_EQ(chosen, kTwo);
        EXPECT_TRUE(afxtest::MenuKeyOpensMenu(d.m_hWnd));
    });
}

// Check items: CheckMenuItem gives the state before and makes the item a check item, which
// the toolkit's popup shows (and a screen reader reads) as checkable, checked or not.
TEST_F(RoutingTest, CheckMenuItemTurnsAnItemIntoACheckItem) {
    constexpr UINT kOption = 0x0040;
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CMenu* menu = d.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->AppendMenu(MF_STRING, kOption, "&Option"));
        // Reads the menu afresh on each call, since a list taken earlier would not show later
        // changes. It looks at the last item, so after the second append it describes Other
        // instead of Option.
        auto option = [&] { return afxtest::ContextMenuItems(d.m_hWnd).back(); };
        EXPECT_FALSE(option().checkable);
        // Even a call that leaves the item unchecked turns it into a check item. The return value
        // is the state before: unchecked, unchecked, then checked over the three calls.
        EXPECT_EQ(menu->CheckMenuItem(kOption, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
        EXPECT_TRUE(option().checkable);
        EXPECT_FALSE(option().checked);
        EXPECT_EQ(menu->CheckMenuItem(kOption, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
        EXPECT_TRUE(option().checked);
        EXPECT_EQ(menu->CheckMenuItem(kOption, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
        EXPECT_FALSE(option().checked);
        // An id that is not in the menu gives -1, which differs from both MF_CHECKED and
        // MF_UNCHECKED.
        EXPECT_EQ(menu->CheckMenuItem(0x0070, MF_BYCOMMAND | MF_CHECKED), static_cast<UINT>(-1));
        // An item appended checked is a check item at once; the others stay plain.
        ASSERT_TRUE(menu->AppendMenu(MF_STRING | MF_CHECKED, 0x0060, "&Other"));
        EXPECT_TRUE(option().checkable);
        EXPECT_TRUE(option().checked);
        EXPECT_FALSE(afxtest::ContextMenuItems(d.m_hWnd).front().checkable);
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(RoutingTest, EveryWayOutEndsTheModalLoopThenDestroyWindowRuns) {
    struct Case {
        const char* name;
        std::function<void(CDialog&)> close;
        INT_PTR result;
        std::vector<std::string> tail; // the log from the close on
    };
    // 61536 is 0xF060, SC_CLOSE. The close box and the menu send that system command first, and
    // its default handling turns it into command 2, IDCANCEL; Esc starts at the command. OK and
    // Enter both arrive as command 1, IDOK.
    const std::vector<Case> cases = {
        {"Esc",
         [](CDialog& d) { afxtest::PressEscape(d.m_hWnd); },
         IDCANCEL,
         {"cmd 2 0", "OnCancel", "DestroyWindow"}},
        {"close box",
         [](CDialog& d) { afxtest::PressCloseBox(d.m_hWnd); },
         IDCANCEL,
         {"sys 61536", "cmd 2 0", "OnCancel", "DestroyWindow"}},
        {"menu Close",
         [](CDialog& d) { afxtest::ChooseContextMenuItem(d.m_hWnd, SC_CLOSE); },
         IDCANCEL,
         {"sys 61536", "cmd 2 0", "OnCancel", "DestroyWindow"}},
        {"OK button",
         [](CDialog& d) { afxtest::ClickDlgItem(d, IDOK); },
         IDOK,
         {"cmd 1 0", "OnOK", "DestroyWindow"}},
        {"Enter",
         [](CDialog& d) { afxtest::PressEnter(d.m_hWnd); },
         IDOK,
         {"cmd 1 0", "OnOK", "DestroyWindow"}},
    };
    for (const Case& c : cases) {
        // Each case needs a dialog of its own, because closing one destroys its window.
        TestDialog dialog;
        const INT_PTR result = afxtest::RunModal(dialog, [&](CDialog& d) {
            dialog.log.clear();
            c.close(d);
        });
        EXPECT_EQ(result, c.result) << c.name;
        // Compared only after RunModal has returned, because DestroyWindow runs when the loop has
        // already ended and must be the last entry.
        EXPECT_EQ(dialog.log, c.tail) << c.name;
        EXPECT_EQ(dialog.m_hWnd, nullptr) << c.name;
    }
}

TEST_F(RoutingTest, EndingTheDialogFromInsideANestedEventPumpEndsItsLoop) {
    // The dialog ends while the script waits in a nested event pump, as when a test's
    // click or a handler's own wait delivers the OK; afterwards no event is pending.
    TestDialog dialog;
    dialog.onTimer = [](TestDialog& d, UINT_PTR id) {
        // The timer would repeat, so it is killed before the dialog is ended.
        d.KillTimer(id);
        d.EndDialog(IDOK);
    };
    const INT_PTR result = afxtest::RunModal(dialog, [&](CDialog& d) {
        d.SetTimer(7, 0, nullptr);
        // The dialog ends inside this wait, before the function given to RunModal has returned.
        // The outer loop must still see that and hand back IDOK.
        EXPECT_TRUE(PumpUntil([&] { return dialog.Logged("timer 7"); }));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(RoutingTest, NestedModalDialogIsOwnedByTheMainOneAndRunsItsOwnLoop) {
    TestDialog dialog;
    bool ranInside = false;
    dialog.onSysCommand = [&](TestDialog& d, UINT id) {
        if (id != kAboutCommand) {
            d.Default();
            return;
        }
        TestDialog about(kSmallDialogId);
        // The script has to be registered before DoModal, which does not return until the nested
        // dialog is closed.
        afxtest::OnNextModal([&](CDialog& inner) {
            // The nested dialog is the active modal one, but the main window must still be the
            // dialog that opened it.
            ranInside = afxtest::ActiveModal() == &inner && AfxGetMainWnd() == &d;
            // Input to the dialog underneath is blocked while the nested one is open.
            afxtest::ClickDlgItem(d, kSolveId);
            EXPECT_FALSE(dialog.Logged("solve"));
            afxtest::PressEscape(inner.m_hWnd);
        });
        // Escape in the nested dialog ends only its own loop, with IDCANCEL; the main dialog is
        // the active one again afterwards.
        EXPECT_EQ(about.DoModal(), IDCANCEL);
    };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        EXPECT_TRUE(afxtest::ChooseContextMenuItem(d.m_hWnd, kAboutCommand));
        EXPECT_EQ(afxtest::ActiveModal(), &d);
        afxtest::PressEscape(d.m_hWnd);
    });
    // Shows that the nested script ran at all; if it had not, its expectations would have been
    // skipped without a failure.
    EXPECT_TRUE(ranInside);
    EXPECT_FALSE(dialog.Logged("solve"));
}

} // namespace
