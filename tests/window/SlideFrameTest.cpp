// An owner-drawn button moved step by step, as a slide moves a tile: after every step the
// window system shows exactly what a full repaint of the dialog gives, the button's image
// at its new place and the dialog's own background where it stood, whether the steps come
// from the user-interface thread or are handed over from a worker.

#include "tests/window/TestDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace wintest;

namespace {

constexpr int kTileWidth = 64;
constexpr int kTileHeight = 88;

class SlideFrameTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpWindowTests(); }
};

// Where the shown pixels differ from a repaint: "x,y shown S repainted R", or empty.
std::string FirstDifference(HWND window) {
    const afxtest::Image shown = afxtest::GrabShown(window);
    const afxtest::Image repainted = afxtest::GrabWindow(window);
    if (shown.width != repainted.width || shown.height != repainted.height ||
        shown.pixels.empty()) {
        return "sizes differ: shown " + std::to_string(shown.width) + "x" +
               std::to_string(shown.height);
    }
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if ((shown.At(x, y) & 0xFFFFFF) != (repainted.At(x, y) & 0xFFFFFF)) {
                return std::to_string(x) + "," + std::to_string(y) + " shown " +
                       std::to_string(shown.At(x, y) & 0xFFFFFF) + " repainted " +
                       std::to_string(repainted.At(x, y) & 0xFFFFFF);
            }
        }
    }
    return {};
}

// A tile whose image has a band of colour per row of 8 pixels and a column stripe, so a
// shifted or stale copy shows.
void MakeTile(TestDialog& d, CBitmap& picture) {
    CDC* windowDc = d.GetDC();
    ASSERT_TRUE(picture.CreateCompatibleBitmap(windowDc, kTileWidth, kTileHeight));
    CDC memory;
    memory.CreateCompatibleDC(windowDc);
    CBitmap* old = memory.SelectObject(&picture);
    for (int band = 0; band * 8 < kTileHeight; ++band) {
        afxtest::FillRect(memory.m_hDC, CRect(0, band * 8, kTileWidth, band * 8 + 8),
                          RGB(20 * band, 255 - 20 * band, 90));
    }
    afxtest::FillRect(memory.m_hDC, CRect(40, 0, 43, kTileHeight), RGB(250, 250, 0));
    memory.SelectObject(old);
    d.ReleaseDC(windowDc);

    d.tile = std::make_unique<TestTile>();
    d.tile->Create("00", WS_CHILD | BS_OWNERDRAW | BS_BITMAP,
                   CRect(10, 10, 10 + kTileWidth, 10 + kTileHeight), &d, 9000);
    d.tile->SetBitmap(picture);
    d.tile->ShowWindow(SW_SHOWNORMAL);
}

// One slide: six steps of (dx, dy) pixels from the tile's place at (x, y).
template <class StepFn> void Slide(int x, int y, int dx, int dy, StepFn&& moveTo) {
    CRect place(x, y, x + kTileWidth, y + kTileHeight);
    for (int k = 1; k <= 6; ++k) {
        place.OffsetRect(dx, dy);
        moveTo(place);
    }
}

TEST_F(SlideFrameTest, EveryStepShowsWhatARepaintShows) {
    struct Case {
        const char* name;
        int dx, dy;
    };
    const Case cases[] = {
        {"right", 11, 0},
        {"down", 0, 15},
        {"left", -11, 0},
        {"up", 0, -15},
    };
    TestDialog dialog;
    CBitmap picture;
    dialog.onInit = [&](TestDialog& d) { MakeTile(d, picture); };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        ASSERT_TRUE(afxtest::PumpUntil([&] { return afxtest::IsExposed(d.m_hWnd); }));
        d.UpdateWindow();
        ASSERT_EQ(FirstDifference(d.m_hWnd), "") << "before any move";
        int x = 10;
        int y = 10;
        for (const Case& c : cases) {
            int step = 0;
            Slide(x, y, c.dx, c.dy, [&](const CRect& place) {
                dialog.tile->MoveWindow(&place, TRUE);
                d.UpdateWindow();
                ++step;
                EXPECT_EQ(FirstDifference(d.m_hWnd), "") << c.name << " step " << step;
            });
            x += c.dx * 6;
            y += c.dy * 6;
        }
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(SlideFrameTest, StepsHandedOverFromAWorkerShowWhatARepaintShows) {
    TestDialog dialog;
    CBitmap picture;
    dialog.onInit = [&](TestDialog& d) { MakeTile(d, picture); };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        ASSERT_TRUE(afxtest::PumpUntil([&] { return afxtest::IsExposed(d.m_hWnd); }));
        std::atomic<bool> done{false};
        std::thread worker([&] {
            Slide(10, 10, 11, 0, [&](const CRect& place) {
                dialog.tile->MoveWindow(&place, TRUE);
                d.UpdateWindow();
            });
            done.store(true);
        });
        const bool finished = afxtest::PumpUntil([&] { return done.load(); });
        worker.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(FirstDifference(d.m_hWnd), "");
        afxtest::PressEscape(d.m_hWnd);
    });
}

} // namespace
