// Pictures from files the user names: the one place the program reads a file it did not
// build in. Anything may be behind a name (a pipe, a device, a folder, a file that lies
// about its size), so the checks run from the cheapest on: the kind of file and its size
// before it is opened, its format and declared size before any pixel is decoded.

#include "platform/window/detail/Internal.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace afx {
namespace {

// The formats read, as the toolkit names them, and as a user knows them.
struct Format {
    const char* name;
    const char* patterns;
};
constexpr std::array kFormats = {
    Format{"png", "*.png"},   Format{"jpeg", "*.jpg;*.jpeg;*.jpe"},
    Format{"bmp", "*.bmp"},   Format{"gif", "*.gif"},
    Format{"webp", "*.webp"}, Format{"tiff", "*.tif;*.tiff"},
};
constexpr char kFormatNames[] = "PNG, JPEG, BMP, GIF, WebP or TIFF";

// What the toolkit's readers may allocate for one image, in MiB: the largest picture
// accepted, at 4 bytes a pixel, with room to spare (a deeper format of that many pixels is
// refused).
constexpr int kAllocationLimitMib =
    static_cast<int>(AFX_PICTURE_MAX_PIXELS * 4 / (1024 * 1024)) + 8;

bool FormatRead(const QByteArray& name) {
    for (const Format& format : kFormats) {
        if (name == format.name) {
            return QImageReader::supportedImageFormats().contains(name);
        }
    }
    return false;
}

std::string Pixels(const QSize& size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels";
}

std::string OpenFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "there is no such file";
    case EACCES:
    case EPERM:
        return "you do not have permission to read it";
    case ELOOP:
        return "it is a link that leads nowhere";
    default:
        return std::string("it cannot be read (") + std::strerror(error) + ")";
    }
}

// Why a file of this kind and size cannot be a picture, or nothing.
std::string RefuseFile(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return "it is a folder, not a picture";
    }
    if (!S_ISREG(info.st_mode)) {
        return "it is not a file but a device, pipe or socket";
    }
    if (info.st_size == 0) {
        return "the file is empty";
    }
    if (info.st_size > AFX_PICTURE_MAX_FILE_BYTES) {
        return "the file is too large for a picture (more than " +
               std::to_string(AFX_PICTURE_MAX_FILE_BYTES / (1024 * 1024)) + " MB)";
    }
    return {};
}

// Opens a regular file for reading without ever waiting on it: a name that leads to a pipe
// or a device is refused before it is opened (and again after, in case it changed).
int OpenRegularFile(const char* path, std::string& reason) {
    struct stat info {};
    if (::stat(path, &info) != 0) {
        reason = OpenFailure(errno);
        return -1;
    }
    if (reason = RefuseFile(info); !reason.empty()) {
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = OpenFailure(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !(reason = RefuseFile(info)).empty()) {
        if (reason.empty()) {
            reason = OpenFailure(errno);
        }
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether every chunk of a PNG file fits in the file. The toolkit's PNG reader allocates
// (and fills) what a chunk's header declares before it reads the chunk, so a few hundred
// bytes could declare a chunk of a gigabyte; in a file that has the bytes, a chunk is at
// most the file. Checked before anything is read: the reader takes the chunks before the
// pixels already when it is asked the picture's size.
bool PngChunksFit(QIODevice& device) {
    const qint64 start = device.pos();
    const qint64 size = device.size();
    qint64 at = 8; // the signature
    bool fits = true;
    while (at < size) {
        uchar header[8];
        if (!device.seek(at) || device.read(reinterpret_cast<char*>(header), 8) != 8) {
            fits = false;
            break;
        }
        const quint32 length = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) |
                               (quint32(header[2]) << 8) | quint32(header[3]);
        if (length > 0x7FFFFFFFu || at + 12 + qint64(length) > size) {
            fits = false;
            break;
        }
        at += 12 + qint64(length);
        if (std::memcmp(header + 4, "IEND", 4) == 0) {
            break;
        }
    }
    device.seek(start);
    return fits;
}

// Checks what the picture says of itself, then decodes its first frame, oriented.
QImage Decode(QIODevice& device, std::string& reason) {
    QImageReader::setAllocationLimit(kAllocationLimitMib);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!FormatRead(reader.format())) {
        reason = std::string("it is not a picture in a format Mosaiq reads (") + kFormatNames + ")";
        return {};
    }
    if (reader.format() == "png" && !PngChunksFit(device)) {
        reason = "the picture is damaged or incomplete";
        return {};
    }
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        reason = "the picture is damaged: it does not say how large it is";
        return {};
    }
    if (static_cast<long long>(declared.width()) * declared.height() > AFX_PICTURE_MAX_PIXELS) {
        reason = "the picture is too large (" + Pixels(declared) + "; Mosaiq reads up to " +
                 std::to_string(AFX_PICTURE_MAX_PIXELS / (1024 * 1024)) + " megapixels)";
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        reason = "the picture is damaged or incomplete";
        return {};
    }
    if (static_cast<long long>(image.width()) * image.height() > AFX_PICTURE_MAX_PIXELS) {
        reason = "the picture is too large (" + Pixels(image.size()) + ")";
        return {};
    }
    return image;
}

// The picture opaque, as a dialog would show it: transparent parts take the dialogs'
// background. Done in place, so no second full-size copy is made.
void ComposeOverBackground(QImage& image, QColor background) {
    if (!image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_RGB32);
        return;
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const uint r = background.red(), g = background.green(), b = background.blue();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const uint rest = 255 - qAlpha(p);
            line[x] = qRgb(qRed(p) + (r * rest + 127) / 255, qGreen(p) + (g * rest + 127) / 255,
                           qBlue(p) + (b * rest + 127) / 255);
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

QColor DialogBackground() {
    return qApp != nullptr ? QApplication::palette().color(QPalette::Window)
                           : QColor(239, 239, 239);
}

} // namespace

HBITMAP LoadPicture(QIODevice& device, int cxMax, int cyMax, std::string& reason) {
    QImage image = Decode(device, reason);
    if (image.isNull()) {
        return nullptr;
    }
    const QSize fitted = image.size().scaled(cxMax, cyMax, Qt::KeepAspectRatio);
    // Every tile needs a pixel of the file's own, and one on the screen.
    if (std::min({image.width(), image.height(), fitted.width(), fitted.height()}) < 5) {
        reason = "the picture is too small to cut into 5 x 5 tiles (" + Pixels(image.size()) + ")";
        return nullptr;
    }
    ComposeOverBackground(image, DialogBackground());
    image.setDevicePixelRatio(1);
    QImage picture = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The double-size copy from the file's own pixels, where it has more than the picture
    // shows and a screen can show them.
    QImage picture2x;
    if (qGuiApp != nullptr && qGuiApp->devicePixelRatio() > 1 &&
        (image.width() > fitted.width() || image.height() > fitted.height())) {
        picture2x = image.scaled(fitted * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = QImage(); // the full-size pixels go before the bitmap is made
    return NewBitmap(picture.convertToFormat(QImage::Format_RGB32),
                     picture2x.isNull() ? QImage()
                                        : picture2x.convertToFormat(QImage::Format_RGB32));
}

} // namespace afx

BOOL CBitmap::LoadPictureFile(LPCSTR lpszPath, int cxMax, int cyMax, std::string& rReason) {
    rReason.clear();
    if (m_hObject != nullptr) {
        rReason = "the bitmap is in use";
        return FALSE;
    }
    if (lpszPath == nullptr || *lpszPath == '\0' || cxMax < 5 || cyMax < 5) {
        rReason = "there is no such file";
        return FALSE;
    }
    const std::string path = lpszPath;
    std::string reason;
    HBITMAP bitmap = afx::OnUi<HBITMAP>(nullptr, [&]() -> HBITMAP {
        const int fd = afx::OpenRegularFile(path.c_str(), reason);
        if (fd < 0) {
            return nullptr;
        }
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            reason = "it cannot be read";
            return nullptr;
        }
        return afx::LoadPicture(file, cxMax, cyMax, reason);
    });
    if (bitmap == nullptr) {
        rReason = reason.empty() ? "the window is closing" : reason;
        return FALSE;
    }
    return Attach(bitmap);
}

std::string AfxPictureFileFilter() {
    std::string patterns;
    for (const afx::Format& format : afx::kFormats) {
        if (afx::FormatRead(format.name)) {
            if (!patterns.empty()) {
                patterns += ';';
            }
            patterns += format.patterns;
        }
    }
    return "Pictures|" + patterns + "|All Files|*||";
}
