// Tiles on screens of one, one and a half and two device pixels a pixel (one run of this
// program per scale, QT_SCALE_FACTOR set by CTest): a tile cut from a picture as the board
// build cuts it, painted by owner draw, shows the picture's own pixels at one, its
// double-size copy pixel for pixel at two, and that copy smoothly scaled in between.

#include "tests/window/TestDialog.h"

#include "res/PictureTable.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

using namespace wintest;

namespace {

constexpr UINT kPicture = IDB_FULL_TEAM;
constexpr UINT kDoubleAsBitmap = 7301; // the double-size file loaded as a bitmap of its own
// The tile: a piece of the picture with faces, shirts and edges in it.
constexpr int kTileX = 200, kTileY = 250, kTileW = 60, kTileH = 40;

// One channel of a pixel, 0xAARRGGBB.
int Channel(std::uint32_t pixel, int c) {
    return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}

// Whether column x (or row y, with rows) of the image is the same as the one before it.
bool RepeatsPrevious(const afxtest::Image& image, int i, bool rows) {
    const int n = rows ? image.width : image.height;
    for (int j = 0; j < n; ++j) {
        const std::uint32_t a = rows ? image.At(j, i) : image.At(i, j);
        const std::uint32_t b = rows ? image.At(j, i - 1) : image.At(i - 1, j);
        if ((a & 0xFFFFFF) != (b & 0xFFFFFF)) {
            return false;
        }
    }
    return true;
}

TEST(HiDpi, TilePaintsFromTheSourceThatSuitsTheScreen) {
    SetUpWindowTests();
    RegisterMosaiqResources();
    AfxRegisterBitmapFile(kDoubleAsBitmap, ("/mosaiq/" + Picture2xFileName(kPicture)).c_str());
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CBitmap picture, doubled;
        ASSERT_TRUE(picture.LoadBitmap(kPicture));
        ASSERT_TRUE(doubled.LoadBitmap(kDoubleAsBitmap));
        const afxtest::Image one = afxtest::BitmapPixels(picture);
        const afxtest::Image two = afxtest::BitmapPixels(doubled);
        ASSERT_EQ(two.width, 2 * one.width);

        // Cut as the board build cuts: a bitmap of the tile's size, copied into.
        CDC* windowDc = d.GetDC();
        CDC pictureDc;
        pictureDc.CreateCompatibleDC(windowDc);
        pictureDc.SelectObject(&picture);
        CBitmap tileImage;
        ASSERT_TRUE(tileImage.CreateCompatibleBitmap(windowDc, kTileW, kTileH));
        {
            CDC tileDc;
            tileDc.CreateCompatibleDC(windowDc);
            CBitmap* old = tileDc.SelectObject(&tileImage);
            tileDc.BitBlt(0, 0, kTileW, kTileH, &pictureDc, kTileX, kTileY, SRCCOPY);
            tileDc.SelectObject(old);
        }
        d.ReleaseDC(windowDc);
        // The bitmap itself keeps the picture's pixels.
        const afxtest::Image cut = afxtest::BitmapPixels(tileImage);
        for (int y = 0; y < kTileH; ++y) {
            for (int x = 0; x < kTileW; ++x) {
                ASSERT_EQ(cut.At(x, y), one.At(kTileX + x, kTileY + y)) << x << "," << y;
            }
        }

        TestTile tile;
        tile.raised = FALSE; // the image alone, no edge over it
        ASSERT_TRUE(tile.Create("07", WS_CHILD | BS_OWNERDRAW | BS_BITMAP,
                                CRect(10, 10, 10 + kTileW, 10 + kTileH), &d, 9100));
        tile.ShowWindow(SW_SHOWNORMAL);
        tile.SetBitmap(tileImage);
        const afxtest::Image shot = afxtest::GrabWindow(tile.m_hWnd);
        ASSERT_FALSE(tile.draws.empty());
        const double ratio = static_cast<double>(shot.width) / kTileW;
        const char* scale = std::getenv("QT_SCALE_FACTOR");
        ASSERT_NEAR(ratio, scale != nullptr ? std::atof(scale) : 1.0, 0.01);
        ASSERT_EQ(shot.height, static_cast<int>(std::lround(kTileH * ratio)));

        if (ratio == 1 || ratio == 2) {
            // Pixel for pixel: the picture at one, its double-size copy at two.
            const afxtest::Image& source = ratio == 1 ? one : two;
            const int k = static_cast<int>(ratio);
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    ASSERT_EQ(shot.At(x, y) & 0xFFFFFF,
                              source.At(k * kTileX + x, k * kTileY + y) & 0xFFFFFF)
                        << x << "," << y;
                }
            }
        } else {
            // In between: no column or row is a copy of the one before it, as a third of
            // them would be with the picture's pixels stretched to 1.5 ...
            int repeats = 0;
            for (int x = 1; x < shot.width; ++x) {
                repeats += RepeatsPrevious(shot, x, false) ? 1 : 0;
            }
            for (int y = 1; y < shot.height; ++y) {
                repeats += RepeatsPrevious(shot, y, true) ? 1 : 0;
            }
            EXPECT_EQ(repeats, 0);
            // ... and each device pixel is close to the double-size copy under it (about 2.4
            // levels of 255 off; the picture's pixels stretched are about 6.5 off).
            double off = 0;
            const double step = 2 / ratio; // pixels of the copy a device pixel
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    const int sx = 2 * kTileX + static_cast<int>((x + 0.5) * step);
                    const int sy = 2 * kTileY + static_cast<int>((y + 0.5) * step);
                    for (int c = 0; c < 3; ++c) {
                        off += std::abs(Channel(shot.At(x, y), c) - Channel(two.At(sx, sy), c));
                    }
                }
            }
            EXPECT_LT(off / (3.0 * shot.width * shot.height), 4.0) << "mean per channel";
        }
        tile.DestroyWindow();
        afxtest::PressEscape(d.m_hWnd);
    });
}

// A picture file of the user's with more pixels than it shows: on a screen of two device
// pixels a pixel its tiles show the file's own pixels (stripes one pixel wide), at one the
// picture scaled down (the stripes blended).
TEST(HiDpi, AUsersPictureTilePaintsFromTheFilesOwnPixels) {
    SetUpWindowTests();
    afxtest::Image stripes;
    stripes.width = 1280;
    stripes.height = 960;
    for (int y = 0; y < stripes.height; ++y) {
        for (int x = 0; x < stripes.width; ++x) {
            stripes.pixels.push_back(x % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    const std::string path = "/tmp/mosaiq-hidpi-stripes-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(afxtest::SavePicture(stripes, path));
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CBitmap picture;
        std::string reason;
        ASSERT_TRUE(picture.LoadPictureFile(path.c_str(), 640, 480, reason)) << reason;
        CDC* windowDc = d.GetDC();
        CDC pictureDc;
        pictureDc.CreateCompatibleDC(windowDc);
        pictureDc.SelectObject(&picture);
        CBitmap tileImage;
        ASSERT_TRUE(tileImage.CreateCompatibleBitmap(windowDc, kTileW, kTileH));
        {
            CDC tileDc;
            tileDc.CreateCompatibleDC(windowDc);
            CBitmap* old = tileDc.SelectObject(&tileImage);
            tileDc.BitBlt(0, 0, kTileW, kTileH, &pictureDc, 100, 100, SRCCOPY);
            tileDc.SelectObject(old);
        }
        d.ReleaseDC(windowDc);
        TestTile tile;
        tile.raised = FALSE;
        ASSERT_TRUE(tile.Create("07", WS_CHILD | BS_OWNERDRAW | BS_BITMAP,
                                CRect(10, 10, 10 + kTileW, 10 + kTileH), &d, 9101));
        tile.ShowWindow(SW_SHOWNORMAL);
        tile.SetBitmap(tileImage);
        const afxtest::Image shot = afxtest::GrabWindow(tile.m_hWnd);
        const double ratio = static_cast<double>(shot.width) / kTileW;
        if (ratio == 2) {
            for (int x = 0; x < shot.width; ++x) {
                ASSERT_EQ(shot.At(x, shot.height / 2) & 0xFFFFFF, x % 2 == 0 ? 0u : 0xFFFFFFu) << x;
            }
        } else if (ratio == 1) {
            for (int x = 0; x < shot.width; ++x) {
                const int level = Channel(shot.At(x, shot.height / 2), 0);
                ASSERT_GT(level, 64) << x;
                ASSERT_LT(level, 192) << x;
            }
        }
        tile.DestroyWindow();
        afxtest::PressEscape(d.m_hWnd);
    });
    std::remove(path.c_str());
}

} // namespace
