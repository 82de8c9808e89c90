// Bitmaps, device contexts, icons and the embedded picture resources. A bitmap is a
// 32-bit image, with a copy at twice the size where the picture has one; a memory DC paints
// into the image selected into it (and into its double-size copy); a paint DC draws with the
// painter of the window being painted, from the double-size copy on screens of more than
// one device pixel a pixel. Handles are numbers looked up in a table, so a stale handle fails
// quietly and is never reused.

#include "platform/window/detail/Internal.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace afx {
namespace {

// Touched on the user-interface thread only (every entry point goes through OnUi). The
// tables live as long as the process and are never destroyed: a wrapper's destructor that
// runs during exit (a static CBitmap, the toolkit's exit when the display goes) still finds
// its table whole.
std::unordered_map<std::uintptr_t, std::unique_ptr<BitmapObject>>& Bitmaps() {
    static auto* const table =
        new std::unordered_map<std::uintptr_t, std::unique_ptr<BitmapObject>>;
    return *table;
}

std::unordered_map<std::uintptr_t, std::unique_ptr<DcObject>>& Dcs() {
    static auto* const table = new std::unordered_map<std::uintptr_t, std::unique_ptr<DcObject>>;
    return *table;
}

struct IconTable {
    std::unordered_map<std::uintptr_t, std::unique_ptr<QIcon>> icons;
    std::unordered_map<UINT, HICON> byResource;
};

IconTable& Icons() {
    static auto* const table = new IconTable;
    return *table;
}

// The application's embedded files by resource id: registered from any thread before the
// first dialog, read when a bitmap or an icon loads.
struct ResourceFiles {
    std::mutex mutex;
    std::unordered_map<UINT, std::string> bitmaps;
    std::unordered_map<UINT, std::string> bitmaps2x;            // the pictures at twice the size
    std::unordered_map<UINT, std::map<int, std::string>> icons; // by image size
};

ResourceFiles& Files() {
    static auto* const files = new ResourceFiles;
    return *files;
}

// The file registered for a bitmap id (or for its double-size copy); empty for none.
std::string BitmapFile(UINT id, bool twice = false) {
    std::lock_guard lock(Files().mutex);
    const auto& files = twice ? Files().bitmaps2x : Files().bitmaps;
    auto it = files.find(id);
    return it == files.end() ? std::string() : it->second;
}

// The files registered for an icon id, by image size.
std::map<int, std::string> IconFiles(UINT id) {
    std::lock_guard lock(Files().mutex);
    auto it = Files().icons.find(id);
    return it == Files().icons.end() ? std::map<int, std::string>() : it->second;
}

// The toolkit's name of an embedded file.
QString EmbeddedPath(const std::string& path) {
    return QStringLiteral(":") + QString::fromStdString(path);
}

// An embedded file's image, read as the format its name ends in. Without a format the
// toolkit would load every image plugin installed to ask each whether it reads the file,
// before its own reader of the format: at start-up that costs more than all our drawing.
QImage ReadEmbeddedImage(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const QByteArray format(dot == std::string::npos ? "" : path.c_str() + dot + 1);
    QImageReader reader(EmbeddedPath(path), format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

template <class Handle> std::uintptr_t Key(Handle handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

// The largest bitmap the layer creates: far above any picture, well below exhausting memory.
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

HDC NewDc(DcKind kind, HWND window, QPainter* painter) {
    auto object = std::make_unique<DcObject>();
    object->handle = NewHandle();
    object->kind = kind;
    object->window = window;
    object->painter = painter;
    const std::uintptr_t handle = object->handle;
    Dcs().emplace(handle, std::move(object));
    ++LiveCounters().dcs;
    return reinterpret_cast<HDC>(handle);
}

bool FreeDc(HDC hDC) {
    auto it = Dcs().find(Key(hDC));
    if (it == Dcs().end()) {
        return false;
    }
    std::unique_ptr<DcObject> object = std::move(it->second);
    Dcs().erase(it);
    --LiveCounters().dcs;
    if (object->wrapper) {
        object->wrapper->Detach();
    }
    return true;
}

// Resource names: MAKEINTRESOURCE(id) or "#id".
bool ResourceId(LPCSTR name, UINT& id) {
    if (name == nullptr) {
        return false;
    }
    if (IS_INTRESOURCE(name)) {
        id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
        return true;
    }
    if (name[0] == '#') {
        bool ok = false;
        id = QString::fromUtf8(name + 1).toUInt(&ok);
        return ok;
    }
    return false;
}

// The bitmap selected into a memory DC while it lives, or null.
BitmapObject* SelectedBitmap(const DcObject* dc) {
    if (dc == nullptr || dc->kind != DcKind::Memory || dc->selected == nullptr) {
        return nullptr;
    }
    BitmapObject* bitmap = LookupBitmap(dc->selected);
    return bitmap != nullptr && bitmap->image == dc->selectedImage ? bitmap : nullptr;
}

// Gives the bitmap its double-size copy, made from its pixels (each one doubled), if it
// has none yet.
void EnsureImage2x(BitmapObject& bitmap) {
    if (!bitmap.image2x) {
        bitmap.image2x = std::make_shared<QImage>(bitmap.image->scaled(
            bitmap.image->size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
}

// The painter that draws on a DC, opened on demand for memory DCs; for a memory DC whose
// bitmap has a double-size copy, a second painter draws the same at twice the scale there.
class DcPainter {
public:
    explicit DcPainter(DcObject* dc) {
        if (dc == nullptr) {
            return;
        }
        if (dc->kind == DcKind::Paint) {
            m_painter = dc->painter;
        } else if (dc->kind == DcKind::Memory && dc->selectedImage &&
                   !dc->selectedImage->isNull()) {
            m_own = std::make_unique<QPainter>(dc->selectedImage.get());
            m_painter = m_own.get();
            if (BitmapObject* bitmap = SelectedBitmap(dc); bitmap && bitmap->image2x) {
                m_own2x = std::make_unique<QPainter>(bitmap->image2x.get());
                m_own2x->scale(2, 2);
            }
        }
    }
    QPainter* get() const { return m_painter; }
    // Draws on every surface of the DC: draw(painter, scale), scale 2 for the copy.
    template <class F> void Draw(F&& draw) {
        if (m_painter != nullptr) {
            draw(*m_painter, 1);
        }
        if (m_own2x) {
            draw(*m_own2x, 2);
        }
    }

private:
    std::unique_ptr<QPainter> m_own;
    std::unique_ptr<QPainter> m_own2x;
    QPainter* m_painter = nullptr;
};

void DrawLine(QPainter& painter, const QColor& color, int x1, int y1, int x2, int y2) {
    painter.setPen(color);
    painter.drawLine(x1, y1, x2, y2);
}

} // namespace

HBITMAP NewBitmap(QImage image, QImage image2x) {
    auto object = std::make_unique<BitmapObject>();
    object->handle = NewHandle();
    object->image = std::make_shared<QImage>(std::move(image));
    if (!image2x.isNull()) {
        object->image2x = std::make_shared<QImage>(std::move(image2x));
    }
    const std::uintptr_t handle = object->handle;
    Bitmaps().emplace(handle, std::move(object));
    ++LiveCounters().bitmaps;
    return reinterpret_cast<HBITMAP>(handle);
}

BitmapObject* LookupBitmap(HGDIOBJ handle) {
    auto it = Bitmaps().find(Key(handle));
    return it == Bitmaps().end() ? nullptr : it->second.get();
}

DcObject* LookupDc(HDC handle) {
    auto it = Dcs().find(Key(handle));
    return it == Dcs().end() ? nullptr : it->second.get();
}

HDC CreatePaintDc(HWND window, QPainter* painter) {
    return NewDc(DcKind::Paint, window, painter);
}

const QIcon* LookupIcon(HICON icon) {
    auto it = Icons().icons.find(Key(icon));
    return it == Icons().icons.end() ? nullptr : it->second.get();
}

} // namespace afx

using afx::OnUi;

// ---------------------------------------------------------------------------------
// Resources

HINSTANCE AfxGetInstanceHandle() {
    return reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000});
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) {
    return AfxGetInstanceHandle();
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR lpBitmapName) {
    UINT id = 0;
    if (!afx::ResourceId(lpBitmapName, id)) {
        return nullptr;
    }
    const std::string file = afx::BitmapFile(id);
    if (file.empty()) {
        return nullptr;
    }
    const std::string file2x = afx::BitmapFile(id, true);
    return OnUi<HBITMAP>(nullptr, [&]() -> HBITMAP {
        QImage image = afx::ReadEmbeddedImage(file);
        if (image.isNull()) {
            return nullptr;
        }
        // The double-size copy only while a screen has more than one device pixel a pixel:
        // on the others it would cost time and memory and never show. A copy of any other
        // size is not one. Its pixels are taken as they are (the toolkit would read a ratio
        // of two from an "@2x" name): the layer scales.
        QImage image2x;
        if (!file2x.empty() && qGuiApp != nullptr && qGuiApp->devicePixelRatio() > 1) {
            image2x = afx::ReadEmbeddedImage(file2x);
            image2x.setDevicePixelRatio(1);
            if (image2x.size() != image.size() * 2) {
                image2x = QImage();
            }
        }
        return afx::NewBitmap(image.convertToFormat(QImage::Format_RGB32),
                              image2x.isNull() ? QImage()
                                               : image2x.convertToFormat(QImage::Format_RGB32));
    });
}

HICON LoadIcon(HINSTANCE, LPCSTR lpIconName) {
    UINT id = 0;
    if (!afx::ResourceId(lpIconName, id) || !afx::UiStarted()) {
        return nullptr;
    }
    const std::map<int, std::string> images = afx::IconFiles(id);
    return OnUi<HICON>(nullptr, [&]() -> HICON {
        afx::IconTable& table = afx::Icons();
        if (auto it = table.byResource.find(id); it != table.byResource.end()) {
            return it->second;
        }
        auto icon = std::make_unique<QIcon>();
        for (const auto& [size, file] : images) {
            const QImage image = afx::ReadEmbeddedImage(file);
            if (!image.isNull()) {
                icon->addPixmap(QPixmap::fromImage(image));
            }
        }
        if (icon->isNull()) {
            return nullptr;
        }
        // Icons are shared resources: loaded once, kept for the life of the process.
        const std::uintptr_t handle = afx::NewHandle();
        table.icons.emplace(handle, std::move(icon));
        HICON result = reinterpret_cast<HICON>(handle);
        table.byResource.emplace(id, result);
        return result;
    });
}

void AfxRegisterBitmapFile(UINT nId, const char* pszPath) {
    std::lock_guard lock(afx::Files().mutex);
    afx::Files().bitmaps[nId] = pszPath != nullptr ? pszPath : "";
}

void AfxRegisterBitmapFile2x(UINT nId, const char* pszPath) {
    std::lock_guard lock(afx::Files().mutex);
    afx::Files().bitmaps2x[nId] = pszPath != nullptr ? pszPath : "";
}

void AfxRegisterIconFile(UINT nId, int nSize, const char* pszPath) {
    std::lock_guard lock(afx::Files().mutex);
    afx::Files().icons[nId][nSize] = pszPath != nullptr ? pszPath : "";
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const {
    return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName);
}

// ---------------------------------------------------------------------------------
// Win32 graphics functions

HDC GetDC(HWND hWnd) {
    return OnUi<HDC>(nullptr, [&]() -> HDC {
        if (hWnd != nullptr && afx::Lookup(hWnd) == nullptr) {
            return nullptr;
        }
        return afx::NewDc(afx::DcKind::Window, hWnd, nullptr);
    });
}

int ReleaseDC(HWND, HDC hDC) {
    return OnUi(0, [&] {
        afx::DcObject* dc = afx::LookupDc(hDC);
        if (dc == nullptr || dc->kind != afx::DcKind::Window) {
            return 0;
        }
        return afx::FreeDc(hDC) ? 1 : 0;
    });
}

HDC CreateCompatibleDC(HDC hDC) {
    return OnUi<HDC>(nullptr, [&]() -> HDC {
        if (hDC != nullptr && afx::LookupDc(hDC) == nullptr) {
            return nullptr;
        }
        return afx::NewDc(afx::DcKind::Memory, nullptr, nullptr);
    });
}

BOOL DeleteDC(HDC hDC) {
    return OnUi<BOOL>(FALSE, [&] { return afx::FreeDc(hDC) ? TRUE : FALSE; });
}

HBITMAP CreateCompatibleBitmap(HDC hDC, int nWidth, int nHeight) {
    return OnUi<HBITMAP>(nullptr, [&]() -> HBITMAP {
        if (afx::LookupDc(hDC) == nullptr || nWidth <= 0 || nHeight <= 0 ||
            static_cast<long long>(nWidth) * nHeight > afx::kMaxBitmapPixels) {
            return nullptr;
        }
        QImage image(nWidth, nHeight, QImage::Format_RGB32);
        if (image.isNull()) {
            return nullptr;
        }
        image.fill(Qt::black);
        return afx::NewBitmap(std::move(image));
    });
}

HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject) {
    return OnUi<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
        afx::DcObject* dc = afx::LookupDc(hDC);
        if (dc == nullptr || dc->kind != afx::DcKind::Memory) {
            return nullptr;
        }
        HBITMAP previous = dc->selected;
        if (hObject == nullptr) {
            dc->selected = nullptr;
            dc->selectedImage.reset();
            return previous;
        }
        afx::BitmapObject* bitmap = afx::LookupBitmap(hObject);
        if (bitmap == nullptr) {
            return nullptr;
        }
        dc->selected = static_cast<HBITMAP>(hObject);
        dc->selectedImage = bitmap->image;
        return previous;
    });
}

BOOL DeleteObject(HGDIOBJ hObject) {
    return OnUi<BOOL>(FALSE, [&] {
        auto it = afx::Bitmaps().find(afx::Key(hObject));
        if (it == afx::Bitmaps().end()) {
            return FALSE;
        }
        std::unique_ptr<afx::BitmapObject> object = std::move(it->second);
        afx::Bitmaps().erase(it);
        --afx::LiveCounters().bitmaps;
        if (object->wrapper) {
            object->wrapper->Detach();
        }
        return TRUE;
    });
}

int GetObject(HGDIOBJ hObject, int nCount, void* lpObject) {
    return OnUi(0, [&] {
        afx::BitmapObject* bitmap = afx::LookupBitmap(hObject);
        if (bitmap == nullptr) {
            return 0;
        }
        if (lpObject == nullptr) {
            return static_cast<int>(sizeof(BITMAP));
        }
        if (nCount < static_cast<int>(sizeof(BITMAP))) {
            return 0;
        }
        BITMAP info;
        info.bmWidth = bitmap->image->width();
        info.bmHeight = bitmap->image->height();
        info.bmWidthBytes = static_cast<LONG>(bitmap->image->bytesPerLine());
        info.bmPlanes = 1;
        info.bmBitsPixel = 32;
        std::memcpy(lpObject, &info, sizeof info);
        return static_cast<int>(sizeof(BITMAP));
    });
}

BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop) {
    return OnUi<BOOL>(FALSE, [&] {
        afx::DcObject* dest = afx::LookupDc(hdcDest);
        afx::DcObject* source = afx::LookupDc(hdcSrc);
        if (dwRop != SRCCOPY || dest == nullptr || source == nullptr ||
            source->kind != afx::DcKind::Memory || !source->selectedImage || nWidth < 0 ||
            nHeight < 0) {
            return FALSE;
        }
        // Copy first: the source may be the very image being painted.
        const QImage piece = source->selectedImage->copy(xSrc, ySrc, nWidth, nHeight);
        const afx::BitmapObject* sourceBitmap = afx::SelectedBitmap(source);
        const QImage piece2x =
            sourceBitmap != nullptr && sourceBitmap->image2x
                ? sourceBitmap->image2x->copy(2 * xSrc, 2 * ySrc, 2 * nWidth, 2 * nHeight)
                : QImage();
        afx::BitmapObject* destBitmap = afx::SelectedBitmap(dest);
        if (destBitmap != nullptr && !piece2x.isNull()) {
            afx::EnsureImage2x(*destBitmap); // the destination takes the detail from here on
        }
        afx::DcPainter painter(dest);
        QPainter* screen = painter.get();
        if (screen == nullptr) {
            return FALSE;
        }
        // A window on a screen of more than one device pixel a pixel shows the double-size
        // copy: pixel for pixel at two, smoothly scaled at any other ratio.
        const qreal ratio = dest->kind == afx::DcKind::Paint && screen->device() != nullptr
                                ? screen->device()->devicePixelRatio()
                                : 1.0;
        if (ratio > 1 && !piece2x.isNull()) {
            screen->save();
            screen->setCompositionMode(QPainter::CompositionMode_Source);
            screen->setRenderHint(QPainter::SmoothPixmapTransform, ratio != 2);
            screen->drawImage(QRectF(x, y, nWidth, nHeight), piece2x);
            screen->restore();
            return TRUE;
        }
        painter.Draw([&](QPainter& p, int scale) {
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Source);
            if (scale == 2 && !piece2x.isNull()) {
                p.resetTransform();
                p.drawImage(QPoint(2 * x, 2 * y), piece2x);
            } else {
                p.drawImage(QPoint(x, y), piece);
            }
            p.restore();
        });
        return TRUE;
    });
}

BOOL DrawEdge(HDC hDC, LPRECT lpRect, UINT nEdge, UINT nFlags) {
    return OnUi<BOOL>(FALSE, [&] {
        afx::DcPainter dcPainter(afx::LookupDc(hDC));
        if (dcPainter.get() == nullptr || lpRect == nullptr) {
            return FALSE;
        }
        dcPainter.Draw([&](QPainter& painter, int) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            // The classic three-dimensional colours: light, highlight, shadow, dark shadow.
            const QColor light(0xC0, 0xC0, 0xC0);
            const QColor highlight(0xFF, 0xFF, 0xFF);
            const QColor shadow(0x80, 0x80, 0x80);
            const QColor darkShadow(0x00, 0x00, 0x00);
            struct Ring {
                UINT raised;
                UINT sunken;
                QColor raisedTopLeft, raisedBottomRight, sunkenTopLeft, sunkenBottomRight;
            };
            const Ring rings[] = {
                {BDR_RAISEDOUTER, BDR_SUNKENOUTER, light, darkShadow, shadow, highlight},
                {BDR_RAISEDINNER, BDR_SUNKENINNER, highlight, shadow, darkShadow, light},
            };
            int l = lpRect->left, t = lpRect->top, r = lpRect->right - 1, b = lpRect->bottom - 1;
            for (const Ring& ring : rings) {
                if (r < l || b < t) {
                    break;
                }
                const bool raised = (nEdge & ring.raised) != 0;
                const bool sunken = (nEdge & ring.sunken) != 0;
                if (raised || sunken) {
                    const QColor topLeft = raised ? ring.raisedTopLeft : ring.sunkenTopLeft;
                    const QColor bottomRight =
                        raised ? ring.raisedBottomRight : ring.sunkenBottomRight;
                    if (nFlags & BF_BOTTOM) {
                        afx::DrawLine(painter, bottomRight, l, b, r, b);
                    }
                    if (nFlags & BF_RIGHT) {
                        afx::DrawLine(painter, bottomRight, r, t, r, b);
                    }
                    if (nFlags & BF_TOP) {
                        afx::DrawLine(painter, topLeft, l, t, r - 1, t);
                    }
                    if (nFlags & BF_LEFT) {
                        afx::DrawLine(painter, topLeft, l, t, l, b - 1);
                    }
                }
                ++l;
                ++t;
                --r;
                --b;
            }
            painter.restore();
        });
        return TRUE;
    });
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    return OnUi<BOOL>(FALSE, [&] {
        const QIcon* icon = afx::LookupIcon(hIcon);
        afx::DcPainter painter(afx::LookupDc(hDC));
        if (icon == nullptr || painter.get() == nullptr) {
            return FALSE;
        }
        const int size = GetSystemMetrics(SM_CXICON);
        painter.Draw([&](QPainter& p, int) { p.drawPixmap(x, y, icon->pixmap(size, size)); });
        return TRUE;
    });
}

// ---------------------------------------------------------------------------------
// CGdiObject, CBitmap

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (m_hObject != nullptr || hObject == nullptr) {
        return FALSE;
    }
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) {
        return FALSE;
    }
    // Detach before deleting: the object deleted may be this very wrapper (FromHandle).
    return ::DeleteObject(Detach());
}

CBitmap::~CBitmap() = default;

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    return OnUi<CBitmap*>(nullptr, [&]() -> CBitmap* {
        afx::BitmapObject* bitmap = afx::LookupBitmap(hBitmap);
        if (bitmap == nullptr) {
            return nullptr;
        }
        if (!bitmap->wrapper) {
            bitmap->wrapper = std::make_unique<CBitmap>();
            bitmap->wrapper->m_hObject = hBitmap;
        }
        return bitmap->wrapper.get();
    });
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    return Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
    return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap);
}

// ---------------------------------------------------------------------------------
// CDC, CPaintDC

CDC::~CDC() {
    if (m_hDC != nullptr) {
        ::DeleteDC(Detach());
    }
}

CDC* CDC::FromHandle(HDC hDC) {
    return OnUi<CDC*>(nullptr, [&]() -> CDC* {
        afx::DcObject* dc = afx::LookupDc(hDC);
        if (dc == nullptr) {
            return nullptr;
        }
        if (!dc->wrapper) {
            dc->wrapper = std::make_unique<CDC>();
            dc->wrapper->m_hDC = hDC;
        }
        return dc->wrapper.get();
    });
}

BOOL CDC::Attach(HDC hDC) {
    if (m_hDC != nullptr || hDC == nullptr) {
        return FALSE;
    }
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC handle = m_hDC;
    m_hDC = nullptr;
    return handle;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    if (m_hDC != nullptr) {
        return FALSE;
    }
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    // Detach first: the DC deleted may own this very wrapper (FromHandle).
    return ::DeleteDC(Detach());
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    HGDIOBJ previous = ::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr);
    return previous ? CBitmap::FromHandle(static_cast<HBITMAP>(previous)) : nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    return ::SelectObject(m_hDC, hObject);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                    dwRop);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) {
    return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    afx::RunOnUi([&] {
        afx::WindowObject* window = afx::Lookup(m_hWnd);
        m_hDC = afx::CreatePaintDc(
            m_hWnd, window && window->paintPainter ? window->paintPainter->Get() : nullptr);
    });
}

CPaintDC::~CPaintDC() = default; // ~CDC deletes the paint DC
