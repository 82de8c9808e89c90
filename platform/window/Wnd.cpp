// CWnd: identity, state and text, geometry, painting, timers, the system menu, icons and
// destruction. Each operation runs on the user-interface thread (handed over from other
// threads) and fails quietly when the window is gone.

#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Wayland.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstring>

using afx::WindowObject;
using afx::WithObject;
using afx::WithWidget;

namespace {

void ShowText(WindowObject& object, const std::string& text) {
    QWidget* widget = object.widget;
    if (widget == nullptr) {
        return;
    }
    switch (object.kind) {
    case afx::Kind::Dialog:
        widget->setWindowTitle(QString::fromStdString(text));
        break;
    case afx::Kind::PushButton:
        if ((object.style & BS_TYPEMASK) != BS_OWNERDRAW) {
            static_cast<QPushButton*>(widget)->setText(QString::fromStdString(text));
        }
        break;
    case afx::Kind::CheckBox:
        static_cast<QCheckBox*>(widget)->setText(QString::fromStdString(text));
        break;
    case afx::Kind::Static:
        static_cast<QLabel*>(widget)->setText(afx::StaticText(text, object.style));
        break;
    case afx::Kind::ComboBox:
    case afx::Kind::IconStatic:
        break;
    }
}

// Both corners of a rectangle through a point conversion.
template <class Convert> void ConvertRect(LPRECT lpRect, Convert&& convert) {
    if (lpRect == nullptr) {
        return;
    }
    POINT topLeft{lpRect->left, lpRect->top};
    POINT bottomRight{lpRect->right, lpRect->bottom};
    convert(&topLeft);
    convert(&bottomRight);
    *lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// A top-level window's rectangle includes the frame; its widget's geometry is the inside.
void MoveTopLevel(QWidget& widget, int x, int y, int nWidth, int nHeight) {
    const QRect frame = widget.frameGeometry();
    const QRect inside = widget.geometry();
    const int left = inside.left() - frame.left();
    const int top = inside.top() - frame.top();
    const int right = frame.right() - inside.right();
    const int bottom = frame.bottom() - inside.bottom();
    const QSize size(std::max(1, nWidth - left - right), std::max(1, nHeight - top - bottom));
    if (afx::ResizeWaylandTopLevel(&widget, size)) {
        return; // the compositor places the window
    }
    widget.setFixedSize(size);
    // The frame's top-left corner, as the window manager takes it: before the window is
    // first mapped its frame is not known yet, and a client position would put the title
    // bar above (x, y), off the screen at the top of a small one.
    widget.move(x, y);
}

QTimer* NewWindowTimer(QWidget* owner, HWND hwnd, UINT_PTR nIDEvent) {
    auto* timer = new QTimer(owner);
    // A coarse timer may fire up to 5 % early or late; a window timer keeps to its
    // milliseconds.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [hwnd, nIDEvent] {
        afx::CallSafely([&] { afx::Send(hwnd, WM_TIMER, nIDEvent, 0); });
    });
    ++afx::LiveCounters().timers;
    return timer;
}

} // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd != nullptr) {
        CWnd::DestroyWindow();
    }
}

// ---- Identity

CWnd* CWnd::FromHandle(HWND hWnd) {
    return afx::LookupWnd(hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return afx::LookupChildWnd(m_hWnd, nID);
}

// ---- State and text

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return WithWidget(m_hWnd, FALSE, [&](WindowObject&, QWidget& widget) {
        const bool wasDisabled = !widget.isEnabledTo(widget.parentWidget());
        if (!bEnable && !widget.isWindow() && widget.window()->focusWidget() == &widget) {
            // The toolkit would hand the focus to the next control, where a stray Enter or
            // Space would press it; the dialog itself keeps it instead (Tab goes on from
            // there).
            widget.window()->setFocus(Qt::OtherFocusReason);
        }
        widget.setEnabled(bEnable != FALSE);
        return wasDisabled ? TRUE : FALSE;
    });
}

BOOL CWnd::IsWindowEnabled() const {
    return WithWidget(m_hWnd, FALSE, [](WindowObject&, QWidget& widget) {
        return widget.isEnabledTo(widget.parentWidget()) ? TRUE : FALSE;
    });
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return WithWidget(m_hWnd, FALSE, [&](WindowObject&, QWidget& widget) {
        const bool wasShown = !widget.isHidden();
        if (nCmdShow == SW_HIDE) {
            widget.hide();
        } else {
            widget.show();
        }
        return wasShown ? TRUE : FALSE;
    });
}

BOOL CWnd::IsIconic() const {
    return WithWidget(m_hWnd, FALSE, [](WindowObject&, QWidget& widget) {
        return widget.isMinimized() ? TRUE : FALSE;
    });
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    const std::string text = lpszString ? lpszString : "";
    WithObject(m_hWnd, [&](WindowObject& object) {
        object.text = text;
        ShowText(object, text);
    });
}

void CWnd::GetWindowText(std::string& rString) const {
    rString = WithObject(m_hWnd, std::string(), [](WindowObject& object) { return object.text; });
}

// ---- Geometry

void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = RECT{};
    WithWidget(m_hWnd, [&](WindowObject&, QWidget& widget) {
        if (widget.isWindow()) {
            *lpRect = afx::ToRect(widget.frameGeometry());
        } else {
            *lpRect = afx::ToRect(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
        }
    });
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = RECT{};
    WithWidget(m_hWnd, [&](WindowObject&, QWidget& widget) {
        *lpRect = RECT{0, 0, widget.width(), widget.height()};
    });
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    if (lpPoint == nullptr) {
        return;
    }
    WithWidget(m_hWnd, [&](WindowObject&, QWidget& widget) {
        const QPoint p = widget.mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
    });
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ConvertRect(lpRect, [this](LPPOINT p) { ScreenToClient(p); });
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    if (lpPoint == nullptr) {
        return;
    }
    WithWidget(m_hWnd, [&](WindowObject&, QWidget& widget) {
        const QPoint p = widget.mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
    });
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    ConvertRect(lpRect, [this](LPPOINT p) { ClientToScreen(p); });
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
    WithWidget(m_hWnd, [&](WindowObject&, QWidget& widget) {
        if (widget.isWindow()) {
            MoveTopLevel(widget, x, y, nWidth, nHeight);
        } else {
            widget.setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
        }
    });
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect != nullptr) {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
    }
}

// ---- Painting

void CWnd::UpdateWindow() {
    WithWidget(m_hWnd, [](WindowObject&, QWidget& widget) {
        if (widget.isVisible()) {
            // Paints what is invalid in the window, at once: the toolkit's pending update of
            // the top-level window covers exactly the invalid regions.
            QCoreApplication::sendPostedEvents(widget.window(), QEvent::UpdateRequest);
        }
    });
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL) {
    WithWidget(m_hWnd, [&](WindowObject&, QWidget& widget) {
        if (lpRect != nullptr) {
            widget.update(afx::ToQRect(*lpRect));
        } else {
            widget.update();
        }
    });
}

CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC) {
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

// ---- Timers

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse,
                        void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
    if (lpfnTimer != nullptr) {
        return 0; // timer callbacks are not supported; WM_TIMER is
    }
    return WithWidget(m_hWnd, UINT_PTR{0}, [&](WindowObject& object, QWidget& widget) {
        QTimer*& timer = object.timers[nIDEvent];
        if (timer == nullptr) {
            timer = NewWindowTimer(&widget, m_hWnd, nIDEvent);
        }
        timer->start(static_cast<int>(std::min<UINT>(nElapse, 0x7FFFFFFF)));
        return nIDEvent != 0 ? nIDEvent : UINT_PTR{1};
    });
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return WithObject(m_hWnd, FALSE, [&](WindowObject& object) {
        auto it = object.timers.find(nIDEvent);
        if (it == object.timers.end()) {
            return FALSE;
        }
        // Possibly inside this timer's own timeout: let the toolkit delete it later.
        it->second->stop();
        it->second->deleteLater();
        object.timers.erase(it);
        --afx::LiveCounters().timers;
        return TRUE;
    });
}

// ---- System menu, icons, destruction

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    return WithObject(m_hWnd, static_cast<CMenu*>(nullptr), [&](WindowObject& object) -> CMenu* {
        if (!object.systemMenu) {
            return nullptr;
        }
        if (bRevert) {
            for (afx::MenuEntry& entry : object.systemMenu->entries) {
                if (entry.popup) {
                    afx::ForgetMenu(*entry.popup);
                }
            }
            object.systemMenu->entries = afx::DefaultSystemMenu();
            return nullptr;
        }
        return &object.systemMenu->wrapper;
    });
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

BOOL CWnd::DestroyWindow() {
    return WithObject(m_hWnd, FALSE, [&](WindowObject& object) {
        if (object.modalLoop != nullptr) {
            // Destroyed from inside its own modal loop: end the loop; the widget goes
            // once the loop has returned.
            object.modalLoop->exit(IDABORT);
            object.modalExitNudge->start();
            object.modalLoop = nullptr;
            object.modalExitNudge = nullptr;
        }
        afx::DestroyWindowTree(m_hWnd);
        return TRUE;
    });
}

// ---- Accessibility

void CWnd::SetAccessibleName(LPCSTR lpszName) {
    WithWidget(m_hWnd, 0, [&](WindowObject&, QWidget& widget) {
        widget.setAccessibleName(QString::fromUtf8(lpszName ? lpszName : ""));
        return 0;
    });
}

void CWnd::SetAccessibleDescription(LPCSTR lpszDescription) {
    WithWidget(m_hWnd, 0, [&](WindowObject&, QWidget& widget) {
        widget.setAccessibleDescription(QString::fromUtf8(lpszDescription ? lpszDescription : ""));
        return 0;
    });
}
