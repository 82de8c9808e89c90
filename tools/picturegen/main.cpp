// mosaiq-picturegen OUTDIR: writes the nine puzzle pictures, their double-size copies and the
// icon images (and the scalable icon) into OUTDIR.

#include "res/PictureTable.h"
#include "tools/picturegen/Encode.h"
#include "tools/picturegen/Pictures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool writeFile(const std::filesystem::path& path, const picturegen::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "mosaiq-picturegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mosaiq-picturegen OUTDIR\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        // The pictures are rendered side by side, each into its own slot, and written in
        // table order: the files are the same whatever the number of threads.
        struct Files {
            picturegen::Bytes bmp, png2x;
            std::exception_ptr error;
        };
        const auto table = picturegen::pictureTable();
        std::vector<Files> files(table.size());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < table.size(); i = next++) {
                try {
                    files[i].bmp = picturegen::encodeBmp(picturegen::renderPicture(table[i].id));
                    files[i].png2x =
                        picturegen::encodePng(picturegen::renderPicture(table[i].id, 2));
                } catch (...) {
                    files[i].error = std::current_exception();
                }
            }
        };
        // A few threads: each double-size canvas holds some tens of megabytes of samples.
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < count; ++t) {
            threads.emplace_back(work);
        }
        work();
        for (std::thread& t : threads) {
            t.join();
        }
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (files[i].error) {
                std::rethrow_exception(files[i].error);
            }
            if (!writeFile(dir / picturegen::pictureFileName(table[i].id), files[i].bmp) ||
                !writeFile(dir / picturegen::picture2xFileName(table[i].id), files[i].png2x)) {
                return 1;
            }
        }
        for (int size : kIconSizes) {
            if (!writeFile(dir / picturegen::iconFileName(size),
                           picturegen::encodePng(picturegen::renderIcon(size)))) {
                return 1;
            }
        }
        const std::string svg = picturegen::renderIconSvg();
        if (!writeFile(dir / picturegen::iconSvgFileName(),
                       picturegen::Bytes(svg.begin(), svg.end()))) {
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mosaiq-picturegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
