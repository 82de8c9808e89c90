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
