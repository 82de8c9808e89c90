#pragma once
// File formats written by the generator: 24-bit uncompressed BMP, and PNG compressed with
// zlib at its best level. Both are deterministic: the same
// image gives the same bytes on every run.

#include "tools/picturegen/Canvas.h"

#include <cstdint>
#include <span>
#include <vector>

namespace picturegen {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

// Bottom-up rows, each padded to a multiple of four bytes; an alpha channel is dropped.
Bytes encodeBmp(const Image& img);
// 8-bit RGB or RGBA, depending on the image's channels.
Bytes encodePng(const Image& img);

} // namespace picturegen
