// Every control's text fits its control with the fonts the program uses, at the screen
// scale the suite runs at (CTest runs this at 1, 1.5 and 2).

#include "tests/ui/PuzzleDialogFixture.h"

#include <string>
#include <vector>

namespace mosaiq_test {
namespace {

// A null `text` means the text the control holds itself. The check is an EXPECT, so one cut-off
// text doesn't stop the rest from being measured.
void ExpectTextFits(HWND control, const char* text, const std::string& what) {
    std::string detail;
    EXPECT_TRUE(afxtest::TextFits(control, text, &detail)) << what << " is cut off: " << detail;
}

TEST_F(PuzzleDialogTest, EveryControlsTextFitsIt) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        struct Texts {
            int id;
            std::vector<const char*> texts; // every text the control shows
        };
        // The solve button's caption changes, so each of its captions is measured here, whichever
        // one it shows at the moment.
        const Texts kControls[] = {
            {IDOK, {nullptr}},
            {IDC_SOLVE_PUZZLE, {"Solve Puzzle", "Cancel", "Solve"}},
            {IDC_RESET_PUZZLE, {nullptr}},
            {IDC_AUTO_RUN, {nullptr}},
            {IDC_PICTURE_LIST, {nullptr}},
        };
        for (const Texts& control : kControls) {
            for (const char* text : control.texts) {
                // A null pointer can't be appended to a std::string, hence the substitute label.
                ExpectTextFits(ItemWindow(dlg, control.id), text,
                               "control " + std::to_string(control.id) + " text " +
                                   (text ? text : "(its own)"));
            }
        }

        // Set by the handler below; without it, a box that never opened would pass with nothing
        // measured.
        bool opened = false;
        // Registered before the menu item is chosen, since the handler must have run by the time
        // `opened` is checked.
        afxtest::OnNextModal([&](CDialog& about) {
            opened = true;
            for (HWND child : afxtest::ChildWindows(about.GetSafeHwnd())) {
                std::string text;
                CWnd::FromHandle(child)->GetWindowText(text);
                // Children without text have nothing to cut off.
                if (!text.empty()) {
                    ExpectTextFits(child, nullptr, "About box text \"" + text + "\"");
                }
            }
        });
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_ABOUTBOX));
        EXPECT_TRUE(opened);
    });
}

} // namespace
} // namespace mosaiq_test
