// Fixed-size dialogs as Wayland top-levels (see detail/Wayland.h).
//
// Why the fixed size is let go for a moment: once the compositor has configured the
// maximized state and the toolkit has acknowledged it, the next frame must have the
// configured size exactly, or the compositor ends the connection (and the program). The
// toolkit acknowledges first and tells the window afterwards, so the size must already
// be free when the configure arrives: it is freed as soon as the window's state turns
// maximized, which on Wayland happens at the request itself, before the compositor's
// answer. Then the window asks to be restored, and the restored window gets its fixed
// size back (the one it had, or the one a board build asked for meanwhile).

#include "platform/window/detail/Wayland.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace afx {
namespace {

constexpr Qt::WindowStates kSizedByCompositor = Qt::WindowMaximized | Qt::WindowFullScreen;

class FixedSizeGuard : public QObject {
public:
    explicit FixedSizeGuard(QWidget* topLevel) : QObject(topLevel), m_widget(topLevel) {
        setObjectName(QStringLiteral("afx-fixed-size-guard"));
        topLevel->installEventFilter(this);
    }

    // Minimised at the program's or the title bar's request and not shown again since, as
    // far as the program can tell: the protocol reports no minimised state, so a window
    // counts as shown again once it has lost the keyboard focus and then got it back.
    bool Minimized() const { return m_minimized != Minimize::No; }

    bool RemapPending() const { return m_remapPending; }

    // A size asked for while the state is being undone: applied once it is.
    bool Defer(QSize size) {
        if (!m_released) {
            return false;
        }
        m_fixed = size;
        return true;
    }

    // Grows the window at once and maps it anew (hidden, then shown) at the first moment
    // no frame of it is on its way to the compositor: the toolkit lets go of a frame's
    // callback on a thread of its own, and a window hidden while that callback is still
    // out may have it let go twice (an abort inside the Wayland library). The update the
    // toolkit delivers after a request comes only once the last frame's callback is back.
    // Until then nothing is painted, so no frame of the larger size shows where it was.
    void GrowAndMapAnew(QSize size) {
        QWindow* window = m_widget->windowHandle();
        m_widget->setUpdatesEnabled(false);
        m_widget->setFixedSize(size);
        if (m_remapPending) {
            return;
        }
        m_remapPending = true;
        ++m_remapRequest;
        window->requestUpdate();
        // A compositor that sends no frame callbacks (a window it has stopped showing):
        // the window stays where it is, at its new size.
        QTimer::singleShot(kNoAnswerMs, this, [this, request = m_remapRequest] {
            if (m_remapPending && request == m_remapRequest) {
                FinishGrowing(false);
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_remapPending && event->type() == QEvent::UpdateRequest && m_widget &&
            watched == m_widget->windowHandle()) {
            FinishGrowing(true);
            return true; // shown anew, the window paints whole
        }
        if (watched != m_widget) {
            return false;
        }
        if (event->type() == QEvent::Show && !m_hooked && m_widget->windowHandle() != nullptr) {
            m_hooked = true;
            m_widget->windowHandle()->installEventFilter(this);
            connect(m_widget->windowHandle(), &QWindow::windowStateChanged, this,
                    [this](Qt::WindowState state) { StateChanged(state); });
        } else if (event->type() == QEvent::WindowDeactivate &&
                   m_minimized == Minimize::Requested) {
            m_minimized = Minimize::Hidden;
        } else if (event->type() == QEvent::WindowActivate && m_minimized == Minimize::Hidden) {
            m_minimized = Minimize::No;
        } else if (event->type() == QEvent::Resize && m_released) {
            const QSize now = m_widget->size();
            if (now.width() > m_fixed.width() || now.height() > m_fixed.height()) {
                m_grown = true; // the configured state's size has been taken
                PaintAgain();
            } else if (m_grown) {
                Settle();
            }
        }
        return false;
    }

private:
    void StateChanged(Qt::WindowState state) {
        if (state & Qt::WindowMinimized) {
            m_minimized = Minimize::Requested;
            return;
        }
        if ((state & kSizedByCompositor) == 0) {
            return;
        }
        if (!m_released) {
            m_released = true;
            m_grown = false;
            m_fixed = m_widget->size();
            m_widget->setMinimumSize(0, 0);
            m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            // Nothing is painted until the configured size is taken: a frame painted at the
            // fixed size and handed over after the toolkit has acknowledged the configure
            // would reach the compositor as that state's first frame, at the wrong size.
            m_widget->setUpdatesEnabled(false);
            // A compositor that never configures the state leaves the window as it was. The
            // wait belongs to this release only: one left over from an earlier request, whose
            // state has long been undone, must not fix the size again while the compositor's
            // answer to this one is still on its way (that answer's frame could then not take
            // the configured size).
            ++m_releaseRequest;
            QTimer::singleShot(kNoAnswerMs, this, [this, request = m_releaseRequest] {
                if (m_released && !m_grown && request == m_releaseRequest) {
                    Settle();
                }
            });
        }
        // Asked for from the event loop: a request made before the compositor has
        // configured the state is not sent again by the toolkit, and the window stays in
        // the state until a request made after it is.
        QTimer::singleShot(0, this, [this] {
            QWindow* window = m_widget ? m_widget->windowHandle() : nullptr;
            if (window != nullptr && (window->windowStates() & kSizedByCompositor) != 0) {
                window->setWindowStates(window->windowStates() & ~kSizedByCompositor);
            }
        });
    }

    // The fixed size comes back once the compositor has restored the window (its state is
    // a normal one again and it has left the configured size), or has not answered.
    void Settle() {
        QWindow* window = m_widget->windowHandle();
        if (!m_released || window == nullptr || (window->windowStates() & kSizedByCompositor)) {
            return;
        }
        m_released = false;
        m_widget->setFixedSize(m_fixed);
        PaintAgain();
    }

    void PaintAgain() {
        if (!m_remapPending) {
            m_widget->setUpdatesEnabled(true);
        }
    }

    void FinishGrowing(bool mapAnew) {
        m_remapPending = false;
        mapAnew = mapAnew && m_widget->isVisible() && !Minimized();
        if (mapAnew) {
            m_widget->hide();
        }
        m_widget->setUpdatesEnabled(true);
        if (mapAnew) {
            m_widget->show();
        }
    }

    // How long a compositor may take to configure a requested state.
    static constexpr int kNoAnswerMs = 2000;
    enum class Minimize { No, Requested, Hidden };

    QPointer<QWidget> m_widget;
    QSize m_fixed; // the size to come back to
    Minimize m_minimized = Minimize::No;
    bool m_released = false; // the fixed size is let go
    bool m_grown = false;    // and the window has taken the configured size
    bool m_hooked = false;
    bool m_remapPending = false; // grown, waiting to be mapped anew
    int m_remapRequest = 0;
    int m_releaseRequest = 0;
};

FixedSizeGuard* GuardOf(QWidget* topLevel) {
    return topLevel->findChild<FixedSizeGuard*>(QStringLiteral("afx-fixed-size-guard"),
                                                Qt::FindDirectChildrenOnly);
}

} // namespace

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void KeepFixedSizeOnWayland(QWidget* topLevel) {
    if (topLevel != nullptr && OnWayland() && GuardOf(topLevel) == nullptr) {
        new FixedSizeGuard(topLevel);
    }
}

bool ResizeWaylandTopLevel(QWidget* topLevel, QSize size) {
    if (topLevel == nullptr || !OnWayland()) {
        return false;
    }
    FixedSizeGuard* guard = GuardOf(topLevel);
    if (guard != nullptr && guard->Defer(size)) {
        return true;
    }
    const QSize before = topLevel->size();
    const bool grows = size.width() > before.width() || size.height() > before.height();
    // The compositor keeps a window's top-left corner where it is when it grows, past the
    // output's edge if need be; a window mapped anew is placed whole, as a new one is.
    // A minimised window stays minimised: mapping it anew would show it.
    const bool remap = grows && topLevel->isVisible() && topLevel->windowHandle() != nullptr &&
                       topLevel->windowHandle()->isExposed() &&
                       (guard == nullptr || !guard->Minimized());
    if (remap && guard != nullptr) {
        guard->GrowAndMapAnew(size);
    } else {
        topLevel->setFixedSize(size);
    }
    return true;
}

bool WaitingToMapAnew(QWidget* topLevel) {
    FixedSizeGuard* guard = topLevel != nullptr ? GuardOf(topLevel) : nullptr;
    return guard != nullptr && guard->RemapPending();
}

} // namespace afx
