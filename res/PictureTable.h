#pragma once
// The nine built-in pictures, in the order of the picture list: the one table the dialog,
// the templates and the picture generator read, and the build reads for the names of the
// files it generates. One row a picture:
//
//     ROW(bitmap id, caption, width, height, scene)
//
// The id is one of Resource.h; width and height are the picture's exact size in pixels;
// scene names the function of tools/picturegen that draws it. Expand the table with a row
// macro of your own, for instance
//
//     #define CAPTION_ROW(id, caption, width, height, scene) {id, caption},
//     const Entry entries[] = {MOSAIQ_PICTURE_TABLE(CAPTION_ROW)};
//
// res/pictures/CMakeLists.txt reads the rows' ids and kIconSizes as they are written here
// ("ROW(IDB_...," and "kIconSizes[] = {...}") to know which files the build generates.

#include "res/Resource.h"

#include <string>

// clang-format off
#define MOSAIQ_PICTURE_TABLE(ROW)                                                      \
    ROW(IDB_VX_BOX,            "VX Box",            323, 441, vxBox)                   \
    ROW(IDB_FULL_TEAM,         "Full Team",         528, 433, fullTeam)                \
    ROW(IDB_DEV_TEAM,          "Dev Team",          528, 396, devTeam)                 \
    ROW(IDB_QUALITY_ASSURANCE, "Quality Assurance", 528, 396, qualityAssurance)        \
    ROW(IDB_MANAGEMENT_TEAM,   "Management Team",   528, 396, managementTeam)          \
    ROW(IDB_JAPAN_TEAM,        "Japan Team",        450, 338, japanTeam)               \
    ROW(IDB_DUBLIN_TEAM,       "Dublin Team",       480, 353, dublinTeam)              \
    ROW(IDB_TAIWAN_TEAM,       "Taiwan Team",       512, 410, taiwanTeam)              \
    ROW(IDB_KOREA_TEAM,        "Korea Team",        516, 340, koreaTeam)
// clang-format on

// The bitmap ids of the rows, in their order.
#define MOSAIQ_PICTURE_ID(id, caption, width, height, scene) id,
inline constexpr unsigned kPictureIds[] = {MOSAIQ_PICTURE_TABLE(MOSAIQ_PICTURE_ID)};
#undef MOSAIQ_PICTURE_ID

// The images of the program icon (IDR_MAINFRAME), in pixels a side: the hicolor theme's
// sizes from the smallest menu icon to a software centre's 256 pixels.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
// The size the scalable icon (installed, not embedded) is laid out at.
inline constexpr int kIconSvgSize = 256;

// The names of the generated files, as the generator writes them and the program finds
// them among its embedded resources.
inline std::string PictureFileName(unsigned nBitmapId) {
    return "bitmap_" + std::to_string(nBitmapId) + ".bmp";
}
// The picture at twice its width and height, for screens of two device pixels a pixel.
inline std::string Picture2xFileName(unsigned nBitmapId) {
    return "bitmap_" + std::to_string(nBitmapId) + "@2x.png";
}
inline std::string IconFileName(int nSize) {
    return "icon_" + std::to_string(IDR_MAINFRAME) + "_" + std::to_string(nSize) + ".png";
}
inline std::string IconSvgFileName() {
    return "icon_" + std::to_string(IDR_MAINFRAME) + ".svg";
}
