// The generated pictures, their double-size copies and the icon: file formats, exact sizes,
// determinism, and enough detail in every tile for the puzzle to be followed.

#include "tools/picturegen/Pictures.h"
#include "tools/picturegen/Encode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

// The build tree's picture generator, and the folder of the pictures it rendered for the
// program.
extern const char kPictureGeneratorPath[];
extern const char kGeneratedPicturesDir[];

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Expected {
    unsigned id;
    int width, height;
};

// The picture table of the dialog: resource id and exact size of each picture.
constexpr std::array<Expected, 9> kExpected = {{{129, 323, 441},
                                                {134, 528, 433},
                                                {135, 528, 396},
                                                {136, 528, 396},
                                                {138, 528, 396},
                                                {131, 450, 338},
                                                {139, 480, 353},
                                                {141, 512, 410},
                                                {140, 516, 340}}};
// The hicolor sizes from a menu's 16 pixels to a software centre's 64 to 256.
constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t le(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | b.at(at + i);
    }
    return v;
}

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) |
           (std::uint32_t{b.at(at + 2)} << 8) | b.at(at + 3);
}

// Written out bit by bit here so the check does not share the writer's table.
std::uint32_t referenceCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

struct Rgb8 {
    int r, g, b;
};

// A decoded 24-bit BMP, rows from the top.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<Rgb8> px;
    const Rgb8& at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
};

// Checks every header field of an uncompressed 24-bit BMP and decodes it.
Bitmap decodeBmp(const Bytes& b) {
    Bitmap bmp;
    EXPECT_GE(b.size(), 54u);
    if (b.size() < 54) {
        return bmp;
    }
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le(b, 2, 4), b.size()) << "bfSize";
    EXPECT_EQ(le(b, 10, 4), 54u) << "bfOffBits";
    EXPECT_EQ(le(b, 14, 4), 40u) << "biSize";
    const auto w = static_cast<std::int32_t>(le(b, 18, 4));
    const auto h = static_cast<std::int32_t>(le(b, 22, 4));
    EXPECT_EQ(le(b, 26, 2), 1u) << "biPlanes";
    EXPECT_EQ(le(b, 28, 2), 24u) << "biBitCount";
    EXPECT_EQ(le(b, 30, 4), 0u) << "biCompression";
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    EXPECT_GT(h, 0) << "rows bottom-up";
    EXPECT_EQ(b.size(), 54 + stride * static_cast<std::size_t>(h));
    if (w <= 0 || h <= 0 || b.size() != 54 + stride * static_cast<std::size_t>(h)) {
        return bmp;
    }
    bmp.width = w;
    bmp.height = h;
    bmp.px.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::size_t row = 54 + stride * static_cast<std::size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = row + static_cast<std::size_t>(x) * 3;
            bmp.px[static_cast<std::size_t>(y) * w + x] = {b[i + 2], b[i + 1], b[i]};
        }
    }
    return bmp;
}

// A PNG checked chunk by chunk (CRC, order, IHDR), inflated and unfiltered. Pixels are RGBA.
struct Png {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> rgba;
};

Png decodePng(const Bytes& b) {
    Png png;
    const std::uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(b.size() > 8 && std::equal(std::begin(sig), std::end(sig), b.begin()));
    std::size_t pos = 8;
    Bytes idat;
    std::vector<std::string> order;
    while (pos + 12 <= b.size()) {
        const std::uint32_t len = be32(b, pos);
        if (pos + 12 + len > b.size()) {
            ADD_FAILURE() << "chunk runs past the end";
            return png;
        }
        const std::string type(b.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(pos + 8));
        EXPECT_EQ(be32(b, pos + 8 + len), referenceCrc(&b[pos + 4], len + 4)) << type;
        const std::uint8_t* body = &b[pos + 8];
        if (type == "IHDR") {
            EXPECT_EQ(len, 13u);
            png.width = static_cast<int>(be32(b, pos + 8));
            png.height = static_cast<int>(be32(b, pos + 12));
            EXPECT_EQ(body[8], 8) << "bit depth";
            EXPECT_TRUE(body[9] == 2 || body[9] == 6) << "colour type";
            png.channels = body[9] == 6 ? 4 : 3;
            EXPECT_EQ(body[10], 0);
            EXPECT_EQ(body[11], 0);
            EXPECT_EQ(body[12], 0);
        } else if (type == "IDAT") {
            idat.insert(idat.end(), body, body + len);
        }
        order.push_back(type);
        pos += 12 + len;
    }
    EXPECT_EQ(pos, b.size()) << "bytes after the last chunk";
    EXPECT_FALSE(order.empty());
    if (order.empty() || order.front() != "IHDR" || order.back() != "IEND" || idat.size() < 6) {
        ADD_FAILURE() << "chunks out of order or missing";
        return png;
    }
    EXPECT_EQ((idat[0] * 256 + idat[1]) % 31, 0) << "zlib header check";
    EXPECT_EQ(idat[0] & 0x0F, 8) << "deflate";
    const std::size_t row = static_cast<std::size_t>(png.width) * png.channels;
    const std::size_t expected = static_cast<std::size_t>(png.height) * (row + 1);
    Bytes raw(expected + 1); // one byte more, to see that nothing is left over
    uLongf size = static_cast<uLongf>(raw.size());
    const int inflated =
        uncompress(raw.data(), &size, idat.data(), static_cast<uLong>(idat.size()));
    EXPECT_EQ(inflated, Z_OK);
    EXPECT_EQ(size, expected);
    if (inflated != Z_OK || size != expected) {
        return png;
    }
    // The five PNG row filters (none, sub, up, average, Paeth), each undone.
    const std::size_t bpp = static_cast<std::size_t>(png.channels);
    Bytes prev(row, 0), cur(row);
    for (int y = 0; y < png.height; ++y) {
        const std::size_t r = static_cast<std::size_t>(y) * (row + 1);
        const int type = raw[r];
        EXPECT_LE(type, 4) << "filter type of row " << y;
        for (std::size_t i = 0; i < row; ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0;
            const int b = prev[i];
            const int c = i >= bpp ? prev[i - bpp] : 0;
            int add = 0;
            if (type == 1) {
                add = a;
            } else if (type == 2) {
                add = b;
            } else if (type == 3) {
                add = (a + b) >> 1;
            } else if (type == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                add = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            cur[i] = static_cast<std::uint8_t>(raw[r + 1 + i] + add);
        }
        for (int x = 0; x < png.width; ++x) {
            for (int ch = 0; ch < 4; ++ch) {
                png.rgba.push_back(ch < png.channels ? cur[x * png.channels + ch] : 255);
            }
        }
        prev = cur;
    }
    return png;
}

double luminance(const Rgb8& p) {
    return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
}

struct Region {
    int x, y, w, h;
};

double lumaStdDev(const Bitmap& bmp, Region r) {
    double sum = 0, sq = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            const double l = luminance(bmp.at(x, y));
            sum += l;
            sq += l * l;
        }
    }
    const double n = static_cast<double>(r.w) * r.h;
    return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
}

// Mean absolute difference per channel between two regions of the same size.
double regionDifference(const Bitmap& a, Region ra, const Bitmap& b, Region rb) {
    double d = 0;
    for (int y = 0; y < ra.h; ++y) {
        for (int x = 0; x < ra.w; ++x) {
            const Rgb8& p = a.at(ra.x + x, ra.y + y);
            const Rgb8& q = b.at(rb.x + x, rb.y + y);
            d += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    }
    return d / (3.0 * ra.w * ra.h);
}

// The picture scaled to a common grid of cell averages, so pictures of different sizes can
// be compared.
std::vector<double> thumbnail(const Bitmap& bmp, int cells) {
    std::vector<double> out;
    for (int cy = 0; cy < cells; ++cy) {
        for (int cx = 0; cx < cells; ++cx) {
            const int x0 = bmp.width * cx / cells, x1 = bmp.width * (cx + 1) / cells;
            const int y0 = bmp.height * cy / cells, y1 = bmp.height * (cy + 1) / cells;
            double acc[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    acc[0] += bmp.at(x, y).r;
                    acc[1] += bmp.at(x, y).g;
                    acc[2] += bmp.at(x, y).b;
                }
            }
            const double n = static_cast<double>(x1 - x0) * (y1 - y0);
            for (double v : acc) {
                out.push_back(v / n);
            }
        }
    }
    return out;
}

fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "mosaiq-pictures-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    return pattern;
}

int runGenerator(const fs::path& out) {
    const std::string cmd = std::string("'") + kPictureGeneratorPath + "' '" + out.string() + "'";
    return std::system(cmd.c_str());
}

// The files the build generated, the ones the program embeds.
class GeneratedFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = kGeneratedPicturesDir;
        for (const Expected& e : kExpected) {
            s_bitmaps[e.id] = decodeBmp(readFile(s_dir / picturegen::pictureFileName(e.id)));
        }
    }
    static const Bitmap& bitmap(unsigned id) { return s_bitmaps.at(id); }

    static inline fs::path s_dir;
    static inline std::map<unsigned, Bitmap> s_bitmaps;
};

TEST_F(GeneratedFiles, GeneratorWritesExactlyItsFilesAndTheSameBytesEachRun) {
    const fs::path again = makeTempDir();
    ASSERT_EQ(runGenerator(again), 0);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(again)) {
        names.insert(entry.path().filename().string());
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes bytes = readFile(entry.path());
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == readFile(s_dir / entry.path().filename()));
    }
    fs::remove_all(again);
    std::set<std::string> expected;
    for (const Expected& e : kExpected) {
        expected.insert("bitmap_" + std::to_string(e.id) + ".bmp");
        expected.insert("bitmap_" + std::to_string(e.id) + "@2x.png");
    }
    for (int size : kIconSizes) {
        expected.insert("icon_128_" + std::to_string(size) + ".png");
    }
    expected.insert("icon_128.svg");
    EXPECT_EQ(names, expected);
}

TEST_F(GeneratedFiles, PicturesAre24BitBitmapsOfTheTableSizes) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.id);
        const Bitmap& bmp = bitmap(e.id);
        EXPECT_EQ(bmp.width, e.width);
        EXPECT_EQ(bmp.height, e.height);
    }
}

// The double-size copies: RGB PNG files at exactly twice the size of each picture, showing
// the same scene (their 2 x 2 averages are the picture, give or take rounding) at a detail
// of their own (not the picture's pixels doubled).
TEST_F(GeneratedFiles, DoubleSizeCopiesShowEachPictureAtTwiceItsResolution) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(picturegen::picture2xFileName(e.id),
                  "bitmap_" + std::to_string(e.id) + "@2x.png");
        const Png png = decodePng(readFile(s_dir / picturegen::picture2xFileName(e.id)));
        ASSERT_EQ(png.width, 2 * e.width);
        ASSERT_EQ(png.height, 2 * e.height);
        EXPECT_EQ(png.channels, 3);
        const Bitmap& bmp = bitmap(e.id);
        ASSERT_EQ(bmp.width, e.width);
        double averageOff = 0;   // the 2 x 2 averages against the picture
        double blocksUneven = 0; // 2 x 2 blocks that are not one colour
        for (int y = 0; y < e.height; ++y) {
            for (int x = 0; x < e.width; ++x) {
                const Rgb8& p = bmp.at(x, y);
                const int want[3] = {p.r, p.g, p.b};
                bool uneven = false;
                for (int ch = 0; ch < 3; ++ch) {
                    const auto at = [&](int dx, int dy) {
                        return png.rgba[((static_cast<std::size_t>(2 * y + dy) * png.width) +
                                         2 * x + dx) *
                                            4 +
                                        ch];
                    };
                    const int sum = at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1);
                    uneven = uneven || at(0, 0) != at(1, 0) || at(0, 0) != at(0, 1) ||
                             at(0, 0) != at(1, 1);
                    averageOff += std::abs(sum / 4.0 - want[ch]);
                }
                blocksUneven += uneven ? 1 : 0;
            }
        }
        const double n = static_cast<double>(e.width) * e.height;
        // Edges fall a little differently at the finer sampling: about one level of 255.
        EXPECT_LT(averageOff / (3 * n), 2.0) << "mean difference per channel";
        EXPECT_GT(blocksUneven / n, 0.2) << "share of blocks with detail";
    }
}

// Every tile of the 5 x 5 cut must show something (no flat colour) and differ from every
// other tile of its picture, or the player cannot tell where it belongs.
TEST_F(GeneratedFiles, EveryTileHasDetailAndDiffersFromTheOthers) {
    constexpr double kMinStdDev = 14;
    constexpr double kMinTileDifference = 5;
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.id);
        const Bitmap& bmp = bitmap(e.id);
        ASSERT_EQ(bmp.width, e.width);
        const int w = e.width / 5, h = e.height / 5;
        std::vector<Region> tiles;
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 5; ++col) {
                tiles.push_back({col * w, row * h, w, h});
                EXPECT_GT(lumaStdDev(bmp, tiles.back()), kMinStdDev)
                    << "tile at row " << row << ", column " << col;
            }
        }
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            for (std::size_t j = i + 1; j < tiles.size(); ++j) {
                EXPECT_GT(regionDifference(bmp, tiles[i], bmp, tiles[j]), kMinTileDifference)
                    << "tiles " << i << " and " << j;
            }
        }
    }
}

TEST_F(GeneratedFiles, NoTwoPicturesAlike) {
    constexpr int kCells = 20;
    constexpr double kMinDifference = 25; // mean per channel, of 255
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        const std::vector<double> a = thumbnail(bitmap(kExpected[i].id), kCells);
        for (std::size_t j = i + 1; j < kExpected.size(); ++j) {
            const std::vector<double> b = thumbnail(bitmap(kExpected[j].id), kCells);
            double d = 0;
            for (std::size_t k = 0; k < a.size(); ++k) {
                d += std::abs(a[k] - b[k]);
            }
            EXPECT_GT(d / a.size(), kMinDifference)
                << kExpected[i].id << " and " << kExpected[j].id;
        }
    }
}

TEST_F(GeneratedFiles, IconsDecodeAtTheirSizes) {
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const Png png = decodePng(readFile(s_dir / picturegen::iconFileName(size)));
        ASSERT_EQ(png.width, size);
        ASSERT_EQ(png.height, size);
        ASSERT_EQ(png.rgba.size(), static_cast<std::size_t>(size) * size * 4);
        auto alpha = [&](int x, int y) { return png.rgba[(y * size + x) * 4 + 3]; };
        // Rounded corners are see-through; the mosaic itself is opaque.
        EXPECT_LT(alpha(0, 0), 128);
        EXPECT_EQ(alpha(size / 2, size / 2), 255);
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < png.rgba.size(); i += 4) {
            colours.insert(png.rgba[i] << 16 | png.rgba[i + 1] << 8 | png.rgba[i + 2]);
        }
        EXPECT_GE(colours.size(), 20u) << "a mosaic of coloured tiles";
    }
}

// The scalable icon: an SVG document of the same mosaic, a background and 24 shaded tiles
// around the gap.
TEST_F(GeneratedFiles, ScalableIconIsAnSvgOfTheMosaic) {
    const Bytes bytes = readFile(s_dir / picturegen::iconSvgFileName());
    const std::string svg(bytes.begin(), bytes.end());
    ASSERT_TRUE(svg.starts_with("<?xml"));
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    std::size_t gradients = 0;
    for (std::size_t at = svg.find("<linearGradient"); at != std::string::npos;
         at = svg.find("<linearGradient", at + 1)) {
        ++gradients;
    }
    EXPECT_EQ(gradients, 1u + 24u);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(PictureGenerator, FailsWhenItCannotWrite) {
    const fs::path dir = makeTempDir();
    std::ofstream(dir / "file") << "x";
    EXPECT_NE(runGenerator(dir / "file" / "sub"), 0);
    fs::remove_all(dir);
}

TEST(PictureGenerator, RejectsAnUnknownPicture) {
    EXPECT_THROW(picturegen::renderPicture(130), std::invalid_argument);
}

// A tiny image with four known colours, through both writers and back.
TEST(Encoders, KeepPixelsInPlace) {
    picturegen::Image img;
    img.width = 3; // three pixels make nine bytes a row: the BMP pads each row to twelve
    img.height = 2;
    img.channels = 4;
    img.data = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,  255, 0,
                10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    const Bitmap bmp = decodeBmp(picturegen::encodeBmp(img));
    ASSERT_EQ(bmp.width, 3);
    ASSERT_EQ(bmp.height, 2);
    EXPECT_EQ(bmp.at(0, 0).r, 255);
    EXPECT_EQ(bmp.at(1, 0).g, 255);
    EXPECT_EQ(bmp.at(2, 0).b, 255);
    EXPECT_EQ(bmp.at(0, 1).r, 10);
    EXPECT_EQ(bmp.at(2, 1).b, 90);

    const Png png = decodePng(picturegen::encodePng(img));
    ASSERT_EQ(png.width, 3);
    EXPECT_EQ(png.rgba, img.data);
}

// Gradients, flat areas and noise through the PNG writer: compressed well below the size of
// the raw rows, and every pixel back in place.
TEST(Encoders, PngCompressesAndKeepsEveryPixel) {
    picturegen::Image img;
    img.width = 200;
    img.height = 120;
    img.channels = 3;
    std::uint32_t noise = 12345;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const bool noisy = x >= 150 && y >= 90;
            // A sky (one colour a row), a flat field, and a noisy patch.
            const bool sky = y < 60;
            img.data.push_back(
                static_cast<std::uint8_t>(noisy ? noise >> 24 : (sky ? 40 + y : 30)));
            img.data.push_back(
                static_cast<std::uint8_t>(noisy ? noise >> 16 : (sky ? 90 + y : 140)));
            img.data.push_back(static_cast<std::uint8_t>(noisy ? noise >> 8 : (sky ? 200 : 50)));
        }
    }
    const picturegen::Bytes bytes = picturegen::encodePng(img);
    EXPECT_LT(bytes.size(), img.data.size() / 4);
    const Png png = decodePng(bytes);
    ASSERT_EQ(png.width, 200);
    ASSERT_EQ(png.height, 120);
    ASSERT_EQ(png.rgba.size(), img.data.size() / 3 * 4);
    for (std::size_t i = 0, j = 0; i < img.data.size(); i += 3, j += 4) {
        ASSERT_EQ(png.rgba[j], img.data[i]) << i;
        ASSERT_EQ(png.rgba[j + 1], img.data[i + 1]) << i;
        ASSERT_EQ(png.rgba[j + 2], img.data[i + 2]) << i;
    }
}

} // namespace
