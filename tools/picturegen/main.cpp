// mosaiq-picturegen OUTDIR: writes the nine puzzle pictures and the icon images into OUTDIR.

#include "res/PictureTable.h"
#include "tools/picturegen/Encode.h"
#include "tools/picturegen/Pictures.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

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
        for (const picturegen::PictureInfo& p : picturegen::pictureTable()) {
            if (!writeFile(dir / picturegen::pictureFileName(p.id),
                           picturegen::encodeBmp(picturegen::renderPicture(p.id)))) {
                return 1;
            }
        }
        for (int size : kIconSizes) {
            if (!writeFile(dir / picturegen::iconFileName(size),
                           picturegen::encodePng(picturegen::renderIcon(size)))) {
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mosaiq-picturegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
