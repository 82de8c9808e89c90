// The picture reader from a file's bytes to the 25 tiles the puzzle dialog cuts: whatever
// the bytes, a picture is either refused with a reason or fitted within 640 x 480 and cut
// into 5 x 5 tiles, with no crash, no leak, and no read or write out of bounds.

#include "platform/window/Afx.h"
#include "platform/window/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

int g_fd = -1;
std::string g_path;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "picture fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    afxtest::InitTestApplication();
    g_fd = ::memfd_create("picture", MFD_CLOEXEC);
    Check(g_fd >= 0, "no memory file");
    g_path = "/proc/self/fd/" + std::to_string(g_fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(::ftruncate(g_fd, 0) == 0, "truncate");
    Check(size == 0 || ::pwrite(g_fd, data, size, 0) == static_cast<ssize_t>(size), "write");

    CBitmap picture;
    std::string reason;
    if (!picture.LoadPictureFile(g_path.c_str(), 640, 480, reason)) {
        Check(!reason.empty() && picture.m_hObject == nullptr, "a refusal without a reason");
        return 0;
    }
    BITMAP bm{};
    Check(picture.GetBitmap(&bm) != 0, "no bitmap");
    Check(bm.bmWidth >= 5 && bm.bmHeight >= 5 && bm.bmWidth <= 640 && bm.bmHeight <= 480,
          "a picture outside 5 x 5 .. 640 x 480");
    Check(bm.bmWidth == 640 || bm.bmHeight == 480, "a picture not fitted to 640 x 480");

    // The dialog's cut: 25 tiles copied out of the picture through memory DCs.
    CDC pictureDC;
    Check(pictureDC.CreateCompatibleDC(nullptr) != FALSE, "no DC");
    pictureDC.SelectObject(&picture);
    const int w = bm.bmWidth / 5;
    const int h = bm.bmHeight / 5;
    for (int cell = 0; cell < 25; ++cell) {
        CBitmap tile;
        Check(tile.CreateCompatibleBitmap(&pictureDC, w, h) != FALSE, "no tile");
        CDC tileDC;
        tileDC.CreateCompatibleDC(&pictureDC);
        CBitmap* old = tileDC.SelectObject(&tile);
        Check(tileDC.BitBlt(0, 0, w, h, &pictureDC, cell % 5 * w, cell / 5 * h, SRCCOPY) != FALSE,
              "a tile not copied");
        tileDC.SelectObject(old);
    }
    pictureDC.SelectObject(static_cast<CBitmap*>(nullptr));
    return 0;
}
