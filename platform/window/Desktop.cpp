// What the desktop puts around and beside a top-level window: the frame the window
// system draws, and the screen's work area.

#include "platform/window/detail/Internal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using afx::OnUi;
using afx::WindowObject;

void CWnd::CalcWindowRect(LPRECT lpClientRect) const {
    if (lpClientRect == nullptr) {
        return;
    }
    const QMargins frame = afx::WithWidget(m_hWnd, QMargins(), [](WindowObject&, QWidget& widget) {
        if (!widget.isWindow()) {
            return QMargins();
        }
        const QRect outer = widget.frameGeometry();
        const QRect inner = widget.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    });
    lpClientRect->left -= frame.left();
    lpClientRect->top -= frame.top();
    lpClientRect->right += frame.right();
    lpClientRect->bottom += frame.bottom();
}

BOOL SystemParametersInfo(UINT uiAction, UINT, void* pvParam, UINT) {
    if (uiAction != SPI_GETWORKAREA || pvParam == nullptr) {
        return FALSE;
    }
    // The screen the program's window is on (the primary one before there is a window): a
    // window on a second monitor is kept inside that monitor.
    const QRect area = OnUi(QRect(), [] {
        if (!afx::UiStarted()) {
            return QRect();
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        CWnd* main = AfxGetMainWnd();
        WindowObject* object = main != nullptr ? afx::Lookup(main->m_hWnd) : nullptr;
        if (object != nullptr && object->widget != nullptr) {
            QWidget& widget = *object->widget;
            QScreen* at = QGuiApplication::screenAt(widget.frameGeometry().center());
            screen = at != nullptr ? at : widget.screen();
        }
        return screen != nullptr ? screen->availableGeometry() : QRect();
    });
    if (area.isEmpty()) {
        return FALSE;
    }
    *static_cast<RECT*>(pvParam) =
        RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    return TRUE;
}

#if MOSAIQ_WITH_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kMotifHintsFunctions = 1u << 0;
constexpr std::uint32_t kMotifFunctionAll = 1u << 0;
constexpr std::uint32_t kMotifFunctionMinimize = 1u << 3;
constexpr std::uint32_t kMotifHintsLength = 5; // flags, functions, decorations, input, status

} // namespace

// The toolkit ties the window manager's minimise function to the minimise button in the
// Motif hints, and a window manager that obeys them (icewm) then offers no way at all to
// minimise a dialog. The title bar keeps its buttons; the function is added.
void afx::LetWindowManagerMinimize(QWidget* topLevel) {
    // The offscreen platform may offer the same interface with no X connection behind it.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr ||
        QGuiApplication::platformName() != QLatin1String("xcb") || topLevel == nullptr ||
        !topLevel->isWindow() || topLevel->windowHandle() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(topLevel->winId());
    static const char kName[] = "_MOTIF_WM_HINTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName),
                              nullptr),
        &std::free);
    if (!atom) {
        return;
    }
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom->atom, atom->atom, 0, kMotifHintsLength),
            nullptr),
        &std::free);
    std::uint32_t hints[kMotifHintsLength] = {};
    if (property && property->format == 32 &&
        xcb_get_property_value_length(property.get()) == static_cast<int>(sizeof hints)) {
        std::memcpy(hints, xcb_get_property_value(property.get()), sizeof hints);
    }
    if ((hints[0] & kMotifHintsFunctions) == 0) {
        return; // no functions listed: the window manager offers them all
    }
    if (hints[1] & kMotifFunctionAll) {
        hints[1] &= ~kMotifFunctionMinimize; // "all but these"
    } else {
        hints[1] |= kMotifFunctionMinimize;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, atom->atom, 32,
                        kMotifHintsLength, hints);
    xcb_flush(connection);
}
#else
void afx::LetWindowManagerMinimize(QWidget*) {}
#endif
