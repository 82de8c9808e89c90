// Bitmaps, memory device contexts and the live-object counts: the copies the board build
// makes, and that nothing is left behind however often it is done.

#include "tests/window/TestDialog.h"

#ifdef MOSAIQ_TEST_PICTURES
#include "res/Resources.h"
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace wintest;

namespace {

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpWindowTests();
        start = afxtest::GetLiveObjects();
    }
    void TearDown() override {
        const afxtest::LiveObjects live = afxtest::GetLiveObjects();
        EXPECT_EQ(live.bitmaps, start.bitmaps);
        EXPECT_EQ(live.dcs, start.dcs);
        EXPECT_EQ(live.windows, start.windows);
    }
    afxtest::LiveObjects start;
};

// A w x h bitmap whose pixel (x, y) is RGB(x, y, 7).
void Paint(CBitmap& bitmap, int w, int h) {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, w, h));
    CBitmap* old = memory.SelectObject(&bitmap);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            CRect px(x, y, x + 1, y + 1);
            afxtest::FillRect(memory.m_hDC, px, RGB(x, y, 7));
        }
    }
    memory.SelectObject(old);
}

TEST_F(GdiTest, BitBltCopiesARegionBetweenMemoryDcs) {
    CBitmap picture;
    Paint(picture, 40, 30);
    BITMAP info;
    ASSERT_EQ(picture.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 40);
    EXPECT_EQ(info.bmHeight, 30);
    EXPECT_EQ(::GetObject(picture, 0, nullptr), static_cast<int>(sizeof(BITMAP)));

    CDC source;
    source.CreateCompatibleDC(nullptr);
    EXPECT_EQ(source.SelectObject(&picture), nullptr); // nothing was selected before
    CBitmap tile;
    ASSERT_TRUE(tile.CreateCompatibleBitmap(&source, 8, 6));
    {
        CDC target;
        target.CreateCompatibleDC(&source);
        target.SelectObject(&tile);
        EXPECT_TRUE(target.BitBlt(0, 0, 8, 6, &source, 16, 12, SRCCOPY));
    } // the temporary DC goes; the bitmap keeps what was copied
    const afxtest::Image copy = afxtest::BitmapPixels(tile);
    ASSERT_EQ(copy.width, 8);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(copy.At(x, y) & 0xFFFFFF,
                      static_cast<std::uint32_t>(((16 + x) << 16) | ((12 + y) << 8) | 7));
        }
    }
    EXPECT_FALSE(source.BitBlt(0, 0, 4, 4, &source, 0, 0, 0x00EE0086)); // only SRCCOPY
}

TEST_F(GdiTest, StaleAndForeignHandlesFailWithoutHarm) {
    CBitmap bitmap;
    Paint(bitmap, 4, 4);
    HBITMAP handle = bitmap;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    // Deleting a selected bitmap drops the handle; the DC can still be used and deleted.
    EXPECT_TRUE(bitmap.DeleteObject());
    EXPECT_FALSE(::DeleteObject(handle));
    EXPECT_EQ(CBitmap::FromHandle(handle), nullptr);
    EXPECT_EQ(::SelectObject(dc, handle), nullptr);
    CRect rc(0, 0, 2, 2);
    EXPECT_TRUE(dc.DrawEdge(&rc, EDGE_RAISED, BF_RECT));
    HDC stale = dc.m_hDC;
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_FALSE(::DeleteDC(stale));
    EXPECT_EQ(CDC::FromHandle(stale), nullptr);
    EXPECT_EQ(::CreateCompatibleBitmap(stale, 4, 4), nullptr);
    CDC other;
    other.CreateCompatibleDC(nullptr);
    EXPECT_EQ(::CreateCompatibleBitmap(other, 0, 4), nullptr);
    EXPECT_EQ(::CreateCompatibleBitmap(other, 100000, 100000), nullptr);
}

TEST_F(GdiTest, MissingResourcesLoadAsNullHandles) {
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(4242));
    EXPECT_EQ(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(4242)), nullptr);
    // Named, but to a file the program does not embed.
    AfxRegisterBitmapFile(4244, "/nowhere/missing.bmp");
    AfxRegisterIconFile(4244, 32, "/nowhere/missing.png");
    EXPECT_FALSE(missing.LoadBitmap(4244));
    EXPECT_EQ(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(4244)), nullptr);
    std::string text = "unchanged";
    EXPECT_FALSE(AfxLoadString(4242, text));
    EXPECT_EQ(text, "unchanged");
    AfxRegisterString(4243, "&About Test...");
    EXPECT_TRUE(AfxLoadString(4243, text));
    EXPECT_EQ(text, "&About Test...");
}

#ifdef MOSAIQ_TEST_PICTURES
TEST_F(GdiTest, EmbeddedPicturesAndIconLoadAtTheirSizes) {
    RegisterMosaiqResources(); // names the embedded files
    struct Case {
        UINT id;
        LONG width, height;
    };
    const Case cases[] = {{129, 323, 441}, {134, 528, 433}, {135, 528, 396},
                          {136, 528, 396}, {138, 528, 396}, {131, 450, 338},
                          {139, 480, 353}, {141, 512, 410}, {140, 516, 340}};
    for (const Case& c : cases) {
        CBitmap picture;
        ASSERT_TRUE(picture.LoadBitmap(c.id)) << c.id;
        BITMAP info;
        picture.GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, c.width) << c.id;
        EXPECT_EQ(info.bmHeight, c.height) << c.id;
    }
    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(128)
                             : LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(128));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(128)), icon); // shared
}

// Whether one of the toolkit's image format plugins is mapped into this process.
bool ImagePluginLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/imageformats/") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The program's own pictures and icon are read without asking the image plugins: loading
// each plugin library to ask it was most of the time the icon took at start-up.
TEST_F(GdiTest, EmbeddedPicturesAndTheIconLoadNoImagePlugin) {
    if (ImagePluginLoaded()) {
        GTEST_SKIP() << "an image plugin was loaded earlier in this process";
    }
    RegisterMosaiqResources();
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(129));
    EXPECT_NE(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(128)), nullptr);
    EXPECT_FALSE(ImagePluginLoaded());
}
#endif

TEST_F(GdiTest, RebuildingButtonsAndBitmapsManyTimesLeavesNothingBehind) {
    // The board build's pattern: tile bitmaps cut from a picture, owner-drawn buttons
    // showing them, all replaced on every build.
    constexpr int kTiles = 25;
    constexpr int kBuilds = 200;
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CBitmap picture;
        Paint(picture, 50, 50);
        for (int build = 0; build < kBuilds; ++build) {
            CDC* windowDc = d.GetDC();
            auto pictureDc = std::make_unique<CDC>();
            pictureDc->CreateCompatibleDC(windowDc);
            pictureDc->SelectObject(&picture);
            auto bitmaps = std::make_unique<CBitmap[]>(kTiles);
            auto tiles = std::make_unique<TestTile[]>(kTiles);
            for (int t = 0; t < kTiles; ++t) {
                bitmaps[t].CreateCompatibleBitmap(windowDc, 10, 10);
                CDC temp;
                temp.CreateCompatibleDC(windowDc);
                temp.SelectObject(&bitmaps[t]);
                temp.BitBlt(0, 0, 10, 10, pictureDc.get(), (t % 5) * 10, (t / 5) * 10, SRCCOPY);
                temp.DeleteDC();
                const CRect cell(10 + (t % 5) * 10, 10 + (t / 5) * 10, 20 + (t % 5) * 10,
                                 20 + (t / 5) * 10);
                tiles[t].Create("00", WS_CHILD | BS_OWNERDRAW | BS_BITMAP, cell, &d, 9000 + t);
                tiles[t].ShowWindow(SW_SHOWNORMAL);
                tiles[t].SetBitmap(bitmaps[t]);
                tiles[t].UpdateWindow();
            }
            d.ReleaseDC(windowDc);
            const afxtest::LiveObjects during = afxtest::GetLiveObjects();
            EXPECT_EQ(during.buttons - start.buttons, 4 + kTiles);
            tiles.reset();
            bitmaps.reset();
            pictureDc.reset();
            const afxtest::LiveObjects after = afxtest::GetLiveObjects();
            ASSERT_EQ(after.buttons - start.buttons, 4) << build;
            ASSERT_EQ(after.bitmaps - start.bitmaps, 1) << build;
            ASSERT_EQ(after.dcs, start.dcs) << build;
        }
        afxtest::PressEscape(d.m_hWnd);
    });
}

} // namespace
