// Fixed-size dialogs as Wayland top-levels (see detail/Wayland.h).
//
// Once the compositor has configured the maximized (or fullscreen) state and the toolkit
// has acknowledged it, every frame must have the configured size exactly, or the
// compositor ends the connection (and the program). The toolkit bounds the configured
// size by the window's minimum and maximum, so the fixed size is let go when the state is
// asked for, before the request leaves. The rest follows the compositor's configures as
// the toolkit applies them (each one reaches the window as a state change event):
//  - the configure that gives the state: the window takes its size and paints one frame
//    at it; only once that frame is back from the compositor (its frame callback, or the
//    window shown again when it was counted as hidden meanwhile), the window asks to be
//    restored. A request to undo a state that the compositor has configured but not yet
//    seen committed is taken as one for the state it already has, and is never answered;
//  - the configure that drops the state: the window gets its fixed size back (the one it
//    had, or the one a board build asked for meanwhile).
// No timer decides any of it, so a compositor may take as long as it likes to answer.
//
// The toolkit does not send a new window geometry for a configure it applies while it
// counts the window as hidden (a frame callback that took too long, as on a busy machine)
// and commits the next frame with the old one. So each time the window is shown again the
// geometry is sent anew, before anything is painted.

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

    // A size asked for while a state is taken and undone: applied once it is.
    bool Defer(QSize size) {
        if (m_phase == Phase::Fixed) {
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
        QWindow* window = m_widget ? m_widget->windowHandle() : nullptr;
        if (window != nullptr && watched == window) {
            return WindowEvent(*window, event);
        }
        if (watched != m_widget) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            if (!m_hooked && window != nullptr) {
                m_hooked = true;
                window->installEventFilter(this);
                connect(window, &QWindow::windowStateChanged, this,
                        [this](Qt::WindowState state) { StateRequested(state); });
            }
            break;
        case QEvent::WindowDeactivate:
            if (m_minimized == Minimize::Requested) {
                m_minimized = Minimize::Hidden;
            }
            break;
        case QEvent::WindowActivate:
            if (m_minimized == Minimize::Hidden) {
                m_minimized = Minimize::No;
            }
            break;
        case QEvent::Resize:
            if (m_phase == Phase::Configured && window != nullptr &&
                m_widget->size() == window->size()) {
                PaintAtConfiguredSize();
            }
            break;
        case QEvent::Paint:
            // The first frame at the configured size: it is committed once this paint is
            // flushed, and the update asked for now comes when it is back.
            if (m_phase == Phase::Configured && m_painting && window != nullptr &&
                m_widget->size() == window->size()) {
                m_phase = Phase::FrameSent;
                m_hiddenSinceFrame = false;
                window->requestUpdate();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Released at the request, Configured by the compositor, a frame at that size sent,
    // then Undoing until the compositor has configured the normal state.
    enum class Phase { Fixed, Requested, Configured, FrameSent, Undoing };
    enum class Minimize { No, Requested, Hidden };

    bool WindowEvent(QWindow& window, QEvent* event) {
        switch (event->type()) {
        case QEvent::UpdateRequest: {
            const bool remap = m_remapPending;
            if (m_phase == Phase::FrameSent) {
                AskToUndo(window);
            }
            if (remap) {
                FinishGrowing(true);
                return true; // shown anew, the window paints whole
            }
            return false;
        }
        case QEvent::Expose:
            if (window.isExposed()) {
                SendGeometryAgain(window);
                // The state's frame came back late: the toolkit counted the window as
                // hidden meanwhile, shows it again once the frame callback comes, and then
                // delivers no update it was asked for.
                if (m_phase == Phase::FrameSent && m_hiddenSinceFrame) {
                    AskToUndo(window);
                }
            } else if (m_phase == Phase::FrameSent) {
                m_hiddenSinceFrame = true;
            }
            return false;
        case QEvent::WindowStateChange:
            if (event->spontaneous()) {
                Configured(window);
            }
            return false;
        default:
            return false;
        }
    }

    // The window's state as the program or the title bar asks for it, before the request
    // reaches the compositor.
    void StateRequested(Qt::WindowState state) {
        if (state & Qt::WindowMinimized) {
            m_minimized = Minimize::Requested;
            return;
        }
        if ((state & kSizedByCompositor) != 0 && m_phase == Phase::Fixed) {
            Release();
        }
    }

    // A configure of the compositor's, as the toolkit has applied it.
    void Configured(QWindow& window) {
        if ((window.windowStates() & kSizedByCompositor) != 0) {
            if (m_phase == Phase::Fixed) {
                Release(); // not asked for by the program: too late for this configure
            }
            if (m_phase == Phase::Requested) {
                m_phase = Phase::Configured;
                if (m_widget->size() == window.size()) {
                    PaintAtConfiguredSize();
                }
            }
            return;
        }
        // A configure of the normal state before the one that gives the state was already
        // on its way when the request left: the answer is still to come.
        if (m_phase != Phase::Fixed && m_phase != Phase::Requested) {
            Settle();
        }
    }

    void Release() {
        m_phase = Phase::Requested;
        m_fixed = m_widget->size();
        // Nothing is painted until the configured size is taken: a frame painted at the
        // fixed size and handed over after the toolkit has acknowledged the configure
        // would reach the compositor as that state's first frame, at the wrong size.
        m_painting = false;
        m_widget->setUpdatesEnabled(false);
        m_widget->setMinimumSize(0, 0);
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    void PaintAtConfiguredSize() {
        m_painting = true;
        PaintAgain();
        m_widget->update();
    }

    void AskToUndo(QWindow& window) {
        m_phase = Phase::Undoing;
        if ((window.windowStates() & kSizedByCompositor) != 0) {
            window.setWindowStates(window.windowStates() & ~kSizedByCompositor);
        }
    }

    // The fixed size comes back once the compositor has configured the normal state.
    void Settle() {
        m_phase = Phase::Fixed;
        m_widget->setFixedSize(m_fixed);
        PaintAgain();
    }

    void PaintAgain() {
        if (!m_remapPending) {
            m_widget->setUpdatesEnabled(true);
        }
    }

    // Any change of the window's geometry has the toolkit send the window geometry; one
    // of its position (which the compositor decides anyway) changes nothing else.
    static void SendGeometryAgain(QWindow& window) {
        const QPoint at = window.position();
        window.setPosition(at + QPoint(1, 0));
        window.setPosition(at);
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

    // How long a compositor may take to send a frame callback of a window it shows.
    static constexpr int kNoAnswerMs = 2000;

    QPointer<QWidget> m_widget;
    QSize m_fixed; // the size to come back to
    Phase m_phase = Phase::Fixed;
    Minimize m_minimized = Minimize::No;
    bool m_painting = false;         // paints at the configured size
    bool m_hiddenSinceFrame = false; // counted as hidden since that frame was sent
    bool m_hooked = false;
    bool m_remapPending = false; // grown, waiting to be mapped anew
    int m_remapRequest = 0;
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
