#pragma once
// The widgets that stand for the layer's windows. They keep only their window's handle
// and look it up on every event, so an event reaching a widget whose window is already
// destroyed does nothing.

#include "platform/window/Afx.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QPaintEvent>
#include <QPushButton>

namespace afx {

class DialogWidget : public QDialog {
public:
    DialogWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), m_hwnd(hwnd) {}

    HWND Handle() const { return m_hwnd; }

    // Esc and Enter with no default button: IDCANCEL / IDOK go to the dialog as commands.
    void reject() override;
    void accept() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Minimised and shown again: WM_SIZE with SIZE_MINIMIZED / SIZE_RESTORED.
    void changeEvent(QEvent* event) override;
    // Local files dropped on a window that accepts them: WM_DROPFILES (Files.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    HWND m_hwnd;
};

// Push buttons; owner-drawn ones paint through WM_DRAWITEM and DrawItem only (no focus
// rectangle, no pressed look).
class ButtonWidget : public QPushButton {
public:
    ButtonWidget(HWND hwnd, bool ownerDraw, QWidget* parent)
        : QPushButton(parent), m_hwnd(hwnd), m_ownerDraw(ownerDraw) {}

    bool OwnerDraw() const { return m_ownerDraw; }
    HWND Hwnd() const { return m_hwnd; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HWND m_hwnd;
    bool m_ownerDraw;
};

} // namespace afx
