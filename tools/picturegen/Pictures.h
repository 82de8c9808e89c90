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

// The mosaic icon, RGBA, size x size pixels (kIconSizes are the sizes shipped).
Image renderIcon(int size);
// The same icon as an SVG document, the grid of its kIconSvgSize-pixel image.
std::string renderIconSvg();

// The file names of res/PictureTable.h: bitmap_<id>.bmp, bitmap_<id>@2x.png,
// icon_128_<size>.png and icon_128.svg.
std::string pictureFileName(unsigned id);
std::string picture2xFileName(unsigned id);
std::string iconFileName(int size);
std::string iconSvgFileName();

} // namespace picturegen
