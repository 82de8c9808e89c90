#pragma once
// The nine pictures of the puzzle and the program icon, rendered from code alone.

#include "tools/picturegen/Canvas.h"

#include <span>
#include <string>

namespace picturegen {

struct PictureInfo {
    unsigned id; // bitmap resource id
    const char* caption;
    int width, height;
};

// The rows of res/PictureTable.h, in the order of the picture list.
std::span<const PictureInfo> pictureTable();

// The picture at scale pixels a table pixel: 1 for the picture itself, 2 for its double-size
// copy (the same scene drawn at twice the resolution). Throws std::invalid_argument for an
// id that is not in the table.
Image renderPicture(unsigned id, int scale = 1);

// The mosaic icon, RGBA, size x size pixels (16, 32 and 48 are the sizes shipped).
Image renderIcon(int size);

// The file names of res/PictureTable.h: bitmap_<id>.bmp, bitmap_<id>@2x.png and
// icon_128_<size>.png.
std::string pictureFileName(unsigned id);
std::string picture2xFileName(unsigned id);
std::string iconFileName(int size);

} // namespace picturegen
