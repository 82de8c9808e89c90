// The puzzle dialog as it opens, its layout for every picture, the board build, the
// About box, rebuilds and the ways to close it.

#include "tests/ui/PuzzleDialogFixture.h"

#include "platform/kernel/Kernel.h"
#include "ui/Pictures.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace mosaiq_test {
namespace {

using ::testing::ElementsAre;

TEST_F(PuzzleDialogTest, OpensOnTheFirstPictureAndSolvesIt) {
    RunDialog([&](CPuzzleDlg& dlg) {
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        HWND hDlg = dlg.GetSafeHwnd();
        EXPECT_EQ(afxtest::WindowTitle(hDlg), "Vexa Development Team");
        EXPECT_THAT(afxtest::ListItems(ItemWindow(dlg, IDC_PICTURE_LIST)),
                    ElementsAre("VX Box", "Full Team", "Dev Team", "Quality Assurance",
                                "Management Team", "Japan Team", "Dublin Team", "Taiwan Team",
                                "Korea Team"));
        auto* pList = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_PICTURE_LIST));
        EXPECT_EQ(pList->GetCurSel(), 0);
        std::string text;
        dlg.GetDlgItem(IDC_RESET_PUZZLE)->GetWindowText(text);
        EXPECT_EQ(text, "&Reset Puzzle");
        EXPECT_TRUE(afxtest::IsShown(ItemWindow(dlg, IDOK)));
        EXPECT_FALSE(afxtest::IsShown(ItemWindow(dlg, IDCANCEL)));
        // The solve began with no user action: Solve reads "Cancel", the rest is locked.
        EXPECT_EQ(ReadControls(dlg), SolvingState(true));
        EXPECT_EQ(dlg.TileWidth(), 64);
        EXPECT_EQ(dlg.TileHeight(), 88);
        ExpectPlaying(dlg);
        for (int t = 1; t < kCells; ++t) {
            EXPECT_TRUE(afxtest::IsShown(TileWindow(dlg, t))) << "tile " << t;
        }
        // Held at its first move: the windows show the board as built and shuffled.
        EXPECT_EQ(dlg.BlankPos(), 0);
        EXPECT_EQ(dlg.TileAtCell(0), dlg.Tile(0));
        ExpectBoardAgrees(dlg);
        m_gate.Open();
        // Left alone, the opening solve ends in the whole picture and Auto-Run waits.
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(ReadControls(dlg), WaitingState());
        ExpectWholePicture(dlg);
        ExpectBoardAgrees(dlg);
        UINT elapse = 0;
        EXPECT_TRUE(afxtest::IsTimerArmed(hDlg, dlg.TimerId(), &elapse));
        EXPECT_EQ(elapse, dlg.AutoRunDelay());
    });
}

// A fresh build of every picture, reached by choosing it in the list as a user would.
struct PictureCase {
    int row;
    int width;
    int height;
    int tileWidth;
    int tileHeight;
};
const int kMovedControls[] = {IDOK, IDC_SOLVE_PUZZLE, IDC_RESET_PUZZLE, IDC_AUTO_RUN,
                              IDC_PICTURE_LIST};
const PictureCase kPictureCases[] = {
    {1, 528, 433, 105, 86}, {2, 528, 396, 105, 79}, {3, 528, 396, 105, 79},
    {4, 528, 396, 105, 79}, {5, 450, 338, 90, 67},  {6, 480, 353, 96, 70},
    {7, 512, 410, 102, 82}, {8, 516, 340, 103, 68}, {0, 323, 441, 64, 88},
};

CRect ClientRectOfControl(CPuzzleDlg& dlg, int nId) {
    return ClientRectOf(dlg, ItemWindow(dlg, nId));
}

TEST_F(PuzzleDialogTest, FitsTheWindowToEveryPicture) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hList = ItemWindow(dlg, IDC_PICTURE_LIST);
        CRect work;
        ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
        CRect first;
        dlg.GetWindowRect(&first);
        for (const PictureCase& c : kPictureCases) {
            SCOPED_TRACE("picture row " + std::to_string(c.row));
            CRect clientBefore;
            dlg.GetClientRect(&clientBefore);
            CRect controlsBefore[std::size(kMovedControls)];
            for (size_t i = 0; i < std::size(kMovedControls); ++i) {
                controlsBefore[i] = ClientRectOfControl(dlg, kMovedControls[i]);
            }
            const int stripBelowPicture = clientBefore.bottom - controlsBefore[0].top;

            ASSERT_TRUE(afxtest::ChooseListItem(hList, c.row));

            EXPECT_EQ(dlg.TileWidth(), c.tileWidth);
            EXPECT_EQ(dlg.TileHeight(), c.tileHeight);
            // The client area: the picture with its 10-pixel margin on every side, then the
            // strip of controls; as wide as picture and margins unless the list needs more.
            CRect client;
            dlg.GetClientRect(&client);
            const CRect list = ClientRectOfControl(dlg, IDC_PICTURE_LIST);
            EXPECT_EQ(client.Height(), c.height + 20 + stripBelowPicture);
            EXPECT_EQ(client.Width(), std::max<LONG>(c.width + 20, list.right + 10));
            if (c.row == 0) {
                EXPECT_EQ(client.Width(), list.right + 10); // 323 + 20 is too narrow
            }
            const int dy = client.bottom - clientBefore.bottom;
            for (size_t i = 0; i < std::size(kMovedControls); ++i) {
                SCOPED_TRACE("control " + std::to_string(kMovedControls[i]));
                CRect expected = controlsBefore[i];
                expected.OffsetRect(0, dy);
                EXPECT_EQ(ClientRectOfControl(dlg, kMovedControls[i]), expected);
            }
            // The picture area shows whole at its margin: the last cell ends inside.
            const CRect last = ExpectedCellRect(dlg, kCells - 1);
            EXPECT_LE(last.right + 10, client.right);
            EXPECT_LE(last.bottom + 10, client.bottom - stripBelowPicture);
            // The window stays where it was unless that would take it past the work area;
            // then it has moved just far enough to end at its edge.
            CRect after;
            dlg.GetWindowRect(&after);
            EXPECT_LE(after.right, work.right);
            EXPECT_LE(after.bottom, work.bottom);
            if (after.left != first.left) {
                EXPECT_EQ(after.right, work.right);
            }
            if (after.top != first.top) {
                EXPECT_EQ(after.bottom, work.bottom);
            }
            ExpectPlaying(dlg);
            ExpectBoardAgrees(dlg);
        }
    });
}

TEST_F(PuzzleDialogTest, APictureChangeNeverPaintsATileWithoutItsImage) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        afxtest::EmptyButtonPaintCounter emptyPaints;
        for (int row : {1, 5, 0}) {
            ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), row));
            afxtest::PumpPending();
        }
        EXPECT_EQ(emptyPaints.Count(), 0);
    });
}

TEST_F(PuzzleDialogTest, EachTileShowsTheRegionOfItsHomeCell) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        // A fresh build of "Japan Team" (450 x 338: 90 x 67 tiles, rows and columns left over).
        ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 5));
        ASSERT_EQ(dlg.BlankPos(), 0);
        ASSERT_EQ(g_board[0], 0);
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);

        CBitmap picture;
        ASSERT_TRUE(picture.LoadBitmap(g_pictures[5].nBitmapId));
        const afxtest::Image whole = afxtest::BitmapPixels(picture);
        ASSERT_EQ(whole.width, 450);

        HWND hTile7 = TileWindow(dlg, 7);
        std::string text;
        CWnd::FromHandle(hTile7)->GetWindowText(text);
        EXPECT_EQ(text, "07");
        const int cell = dlg.CellOfTile(7);
        EXPECT_EQ(g_board[cell], 7);
        EXPECT_EQ(ClientRectOf(dlg, hTile7), ExpectedCellRect(dlg, cell));

        // Its image is the region of cell 7 (row 1, column 2) of the picture ...
        const afxtest::Image image =
            afxtest::BitmapPixels(static_cast<const CTileButton*>(dlg.Tile(7))->GetBitmap());
        ASSERT_EQ(image.width, 90);
        ASSERT_EQ(image.height, 67);
        int differing = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                differing += image.At(x, y) != whole.At(2 * 90 + x, 1 * 67 + y);
            }
        }
        EXPECT_EQ(differing, 0);
        // ... and the button paints it, inside its raised edge.
        const afxtest::Image painted = afxtest::GrabWindow(hTile7);
        ASSERT_EQ(painted.width, 90);
        differing = 0;
        for (int y = 4; y < image.height - 4; ++y) {
            for (int x = 4; x < image.width - 4; ++x) {
                differing += painted.At(x, y) != image.At(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_NE(painted.At(0, 0), image.At(0, 0)) << "no raised edge drawn";

        // Building the same picture again shuffles anew (another seed from the clock).
        std::set<std::vector<std::int32_t>> boards{CurrentBoard()};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 5));
            boards.insert(CurrentBoard());
        }
        EXPECT_GT(boards.size(), 1u);
    });
}

// The About box from the context menu, closed each way a user can.
enum class AboutClose { OkButton, Escape, CloseBox };

class AboutBoxTest : public PuzzleDialogTest, public ::testing::WithParamInterface<AboutClose> {};

TEST_P(AboutBoxTest, OpensFromTheContextMenuAndClosesLeavingThePuzzleAlone) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(hDlg);
        ASSERT_GE(items.size(), 3u);
        EXPECT_EQ(items.front().id, SC_CLOSE);
        EXPECT_TRUE(items[items.size() - 2].separator);
        EXPECT_EQ(items.back().text, "&About Mosaiq...");
        EXPECT_EQ(items.back().id, IDM_ABOUTBOX);

        const std::vector<std::int32_t> board = CurrentBoard();
        const ControlState controls = ReadControls(dlg);
        bool opened = false;
        afxtest::OnNextModal([&](CDialog& about) {
            opened = true;
            HWND hAbout = about.GetSafeHwnd();
            EXPECT_EQ(afxtest::WindowTitle(hAbout), "About Mosaiq");
            EXPECT_NE(afxtest::ActiveModal(), static_cast<CDialog*>(&dlg));
            HWND hOK = about.GetDlgItem(IDOK)->GetSafeHwnd();
            EXPECT_TRUE(afxtest::IsDefaultButton(hOK));
            // The icon is drawn at (11, 17) dialog units, in more than one colour.
            const afxtest::Image shot = afxtest::GrabWindow(hAbout);
            std::set<std::uint32_t> colours;
            for (int y = 28; y < 60 && y < shot.height; ++y) {
                for (int x = 17; x < 49 && x < shot.width; ++x) {
                    colours.insert(shot.At(x, y));
                }
            }
            EXPECT_GT(colours.size(), 3u);
            // A screen reader hears named controls only: the icon is decoration.
            for (const afxtest::AccessibleItem& item : afxtest::AccessibleChildren(hAbout)) {
                EXPECT_FALSE(item.name.empty()) << item.role << " with no name";
            }
            EXPECT_FALSE(afxtest::AccessibleChildren(hAbout).empty());
            switch (GetParam()) {
            case AboutClose::OkButton:
                EXPECT_TRUE(afxtest::Click(hOK));
                break;
            case AboutClose::Escape:
                EXPECT_TRUE(afxtest::PressEscape(hAbout));
                break;
            case AboutClose::CloseBox:
                EXPECT_TRUE(afxtest::PressCloseBox(hAbout));
                break;
            }
        });
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(hDlg, IDM_ABOUTBOX));
        EXPECT_TRUE(opened);
        EXPECT_EQ(afxtest::ActiveModal(), static_cast<CDialog*>(&dlg));
        EXPECT_EQ(CurrentBoard(), board);
        EXPECT_EQ(ReadControls(dlg), controls);
    });
}

INSTANTIATE_TEST_SUITE_P(EveryWay, AboutBoxTest,
                         ::testing::Values(AboutClose::OkButton, AboutClose::Escape,
                                           AboutClose::CloseBox));

// Under a sanitizer a tenth of them shows the same, in a tenth of the time.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kRebuilds = 100;
#else
constexpr int kRebuilds = 1000;
#endif

TEST_F(PuzzleDialogTest, ManyRebuildsLeaveNothingBehind) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        const afxtest::LiveObjects one = afxtest::GetLiveObjects();
        HWND hList = ItemWindow(dlg, IDC_PICTURE_LIST);
        for (int i = 0; i < kRebuilds; ++i) {
            ASSERT_TRUE(afxtest::ChooseListItem(hList, i % PictureCount()));
        }
        ASSERT_TRUE(afxtest::ChooseListItem(hList, 0));
        const afxtest::LiveObjects now = afxtest::GetLiveObjects();
        EXPECT_EQ(now.windows, one.windows);
        EXPECT_EQ(now.buttons, one.buttons);
        EXPECT_EQ(now.bitmaps, one.bitmaps);
        EXPECT_EQ(now.dcs, one.dcs);
        ExpectBoardAgrees(dlg);
    });
}

// A window manager's close that reaches the dialog while its context menu is open: what
// is chosen from the menu afterwards does nothing, and the close ends the dialog.
class MenuDuringCloseTest : public PuzzleDialogTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(MenuDuringCloseTest, AChoiceAfterTheCloseBeganDoesNothing) {
    bool boxOpened = false;
    const INT_PTR result = RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        const std::vector<std::int32_t> board = NearSolvedBoard("RDRD");
        ASSERT_TRUE(dlg.LoadBoard(board.data()));
        afxtest::OnNextModal([&](CDialog&) { boxOpened = true; });
        EXPECT_TRUE(afxtest::ChooseContextMenuItem(
            hDlg, GetParam(), [&] { EXPECT_TRUE(afxtest::PressCloseBox(hDlg)); }));
        afxtest::OnNextModal(nullptr);
        EXPECT_EQ(CurrentBoard(), board);
    });
    EXPECT_FALSE(boxOpened);
    EXPECT_EQ(result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(MenuItems, MenuDuringCloseTest,
                         ::testing::Values(UINT{IDM_ABOUTBOX}, UINT{IDM_HINT}, UINT{SC_CLOSE}),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                             return info.param == IDM_ABOUTBOX ? std::string("About")
                                    : info.param == IDM_HINT   ? std::string("Hint")
                                                               : std::string("Close");
                         });

// Every way out, idle; TearDown checks that nothing of the dialog is left.
enum class CloseWay { OkButton, Escape, CloseBox, MenuClose };

class CloseTest : public PuzzleDialogTest, public ::testing::WithParamInterface<CloseWay> {};

void Close(CPuzzleDlg& dlg, CloseWay way) {
    HWND hDlg = dlg.GetSafeHwnd();
    switch (way) {
    case CloseWay::OkButton:
        EXPECT_TRUE(afxtest::ClickDlgItem(dlg, IDOK));
        break;
    case CloseWay::Escape:
        EXPECT_TRUE(afxtest::PressEscape(hDlg));
        break;
    case CloseWay::CloseBox:
        EXPECT_TRUE(afxtest::PressCloseBox(hDlg));
        break;
    case CloseWay::MenuClose:
        EXPECT_TRUE(afxtest::ChooseContextMenuItem(hDlg, SC_CLOSE));
        break;
    }
}

TEST_P(CloseTest, EndsTheDialog) {
    const INT_PTR result = RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        Close(dlg, GetParam());
    });
    EXPECT_EQ(result, GetParam() == CloseWay::OkButton ? IDOK : IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, CloseTest,
                         ::testing::Values(CloseWay::OkButton, CloseWay::Escape, CloseWay::CloseBox,
                                           CloseWay::MenuClose));

} // namespace
} // namespace mosaiq_test
