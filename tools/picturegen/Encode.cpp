/*
 * Turns an Image into the complete bytes of a BMP or PNG file, built in memory. Both encoders
 * append fields in file order through small byte-order helpers: little-endian for BMP, big-endian
 * for PNG. A PNG is a signature followed by chunks, and chunk() adds the length and checksum to
 * each. Nothing is written to disk here, and only a failed compression is reported, by an
 * exception.
 */
#include "tools/picturegen/Encode.h"

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace picturegen {

namespace {

void le16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void le32(Bytes& out, std::uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}
void be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Each entry is the CRC of one byte value, worked out bit by bit with the reflected polynomial
// that PNG uses. The table is built on the first call and then shared.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void chunk(Bytes& out, std::string_view type, const Bytes& body) {
    be32(out, static_cast<std::uint32_t>(body.size()));
    // The checksum covers the type and the body but not the length, so the start is noted after
    // the length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, crc32(std::span(out).subspan(start)));
}

} // namespace

// The value is inverted on entry and on return, so the result for one block can be passed as crc
// to continue with the next. Unqualified calls in this namespace find this function rather than
// the one zlib declares globally.
std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
    const auto& t = crcTable();
    crc = ~crc;
    for (std::uint8_t b : data) {
        crc = t[(crc ^ b) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

Bytes encodeBmp(const Image& img) {
    // Rounds the row up to a multiple of four: a width of 5 needs 15 bytes and gets 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(img.width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(img.height);
    // The file header and the info header; their sum is also the offset of the pixel data.
    constexpr std::uint32_t kHeaders = 14 + 40;
    Bytes out;
    out.reserve(kHeaders + imageSize);
    out.push_back('B');
    out.push_back('M');
    le32(out, kHeaders + imageSize);
    le32(out, 0); // reserved
    le32(out, kHeaders);
    le32(out, 40);
    le32(out, static_cast<std::uint32_t>(img.width));
    le32(out, static_cast<std::uint32_t>(img.height)); // positive: bottom-up
    le16(out, 1);                                      // planes
    le16(out, 24);
    le32(out, 0); // BI_RGB
    le32(out, imageSize);
    le32(out, 2835); // 72 dpi
    le32(out, 2835);
    le32(out, 0);
    le32(out, 0);
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = img.pixel(x, y);
            // BMP stores blue first.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(img.width) * 3; pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

Bytes encodePng(const Image& img) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    Bytes ihdr;
    be32(ihdr, static_cast<std::uint32_t>(img.width));
    be32(ihdr, static_cast<std::uint32_t>(img.height));
    ihdr.push_back(8);                         // bit depth
    // Any channel count but 4 is labelled RGB, so such an image must hold 3 bytes a pixel to match
    // its rows.
    ihdr.push_back(img.channels == 4 ? 6 : 2); // RGBA or RGB
    ihdr.push_back(0);                         // deflate
    ihdr.push_back(0);                         // adaptive filtering
    ihdr.push_back(0);                         // not interlaced
    chunk(out, "IHDR", ihdr);

    // Scanlines, each behind filter type 0: on these pictures the other filters make the
    // files no smaller and about twice as slow to read.
    Bytes raw;
    const std::size_t row = static_cast<std::size_t>(img.width) * img.channels;
    raw.reserve(static_cast<std::size_t>(img.height) * (row + 1));
    for (int y = 0; y < img.height; ++y) {
        raw.push_back(0);
        const auto* p = img.pixel(0, y);
        raw.insert(raw.end(), p, p + row);
    }

    // size goes in as the room available and comes back as the length used, hence the resize
    // before the chunk is written.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("cannot compress the image data");
    }
    z.resize(size);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

} // namespace picturegen
