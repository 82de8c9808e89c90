// What dialogs add to the toolkit's own input and accessibility: Enter on a focused push
// button, keys that reach the dialog whatever control has the focus, and a screen
// reader's view that leaves out the controls nobody can see.

#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace afx {
namespace {

UINT VirtualKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    default:
        if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
            return static_cast<UINT>('A' + (key.key() - Qt::Key_A));
        }
        if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) {
            return static_cast<UINT>('0' + (key.key() - Qt::Key_0));
        }
        return 0;
    }
}

// Enter on a dialog's push button that has the focus presses that button, as Space does;
// with the focus anywhere else the dialog has it, and presses its default button.
bool PressFocusedButton(QObject* watched, const QKeyEvent& key, Qt::KeyboardModifiers modifiers) {
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) ||
        modifiers != Qt::NoModifier) {
        return false;
    }
    auto* button = dynamic_cast<ButtonWidget*>(watched);
    if (button == nullptr || button != QApplication::focusWidget() || !button->isEnabled() ||
        dynamic_cast<DialogWidget*>(button->window()) == nullptr) {
        return false;
    }
    button->click();
    return true;
}

// Ctrl and a letter chooses the dialog's menu item whose text ends in "\tCtrl+" and that
// letter, wherever the focus is.
bool ChooseMenuItemByKey(HWND hwnd, UINT letter) {
    WindowObject* object = Lookup(hwnd);
    if (object == nullptr || !object->systemMenu || !object->widget ||
        !object->widget->isEnabled()) {
        return false;
    }
    const std::string key = std::string("\tCtrl+") + static_cast<char>(letter);
    for (const MenuEntry& entry : object->systemMenu->entries) {
        if (!(entry.flags & MF_SEPARATOR) && entry.text.ends_with(key)) {
            const UINT_PTR id = entry.id;
            CallSafely([&] { Send(object, WM_SYSCOMMAND, id, 0); });
            return true;
        }
    }
    return false;
}

// Arrow keys, plain letters and digits go to a dialog that handles WM_KEYDOWN before the
// focused control sees them (buttons would move the focus with the arrows); a drop-down list
// with the focus keeps them.
class DialogKeys : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return false;
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if (PressFocusedButton(watched, key, modifiers)) {
            return true;
        }
        const UINT vk = VirtualKey(key);
        auto* dialog = dynamic_cast<DialogWidget*>(static_cast<QWidget*>(watched)->window());
        if (vk >= 'A' && vk <= 'Z' && modifiers == Qt::ControlModifier && dialog != nullptr) {
            return ChooseMenuItemByKey(dialog->Handle(), vk);
        }
        if (vk == 0 || modifiers != Qt::NoModifier) {
            return false;
        }
        if (dialog == nullptr || qobject_cast<QComboBox*>(QApplication::focusWidget()) != nullptr) {
            return false;
        }
        WindowObject* object = Lookup(dialog->Handle());
        if (object == nullptr || object->wnd == nullptr ||
            !object->wnd->HasMessageHandler(WM_KEYDOWN)) {
            return false;
        }
        CallSafely([&] { Send(object, WM_KEYDOWN, vk, 0); });
        return true;
    }
};

// An image with no text (an icon static): decoration a screen reader leaves out.
bool IsDecoration(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label != nullptr && label->text().isEmpty() && !label->pixmap().isNull();
}

// A dialog as a screen reader sees it: only the controls that are on show, decoration left
// out.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr ? static_cast<int>(Shown().indexOf(child->object())) : -1;
    }

private:
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w != nullptr && !w->isWindow() && !w->isHidden() && !IsDecoration(w)) {
                shown.append(w);
            }
        }
        return shown;
    }
};

// A dialog's drop-down list: named by its accessible name (SetAccessibleName) where the
// toolkit would name it by its current entry on this platform; the entry is its value.
class NamedListAccessible : public QAccessibleWidget {
public:
    explicit NamedListAccessible(QComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        auto* list = static_cast<QComboBox*>(widget());
        switch (t) {
        case QAccessible::Name:
            return list->accessibleName().isEmpty() ? list->currentText() : list->accessibleName();
        case QAccessible::Value:
            return list->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// A dialog's push button. Its press action clicks at once, each press one click, as a
// mouse click does (the stock one clicks a moment later, and a second press within that
// moment only restarts it).
class PushButtonAccessible : public QAccessibleWidget {
public:
    explicit PushButtonAccessible(ButtonWidget* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return WithoutMnemonic(Button()->text());
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->isDown();
        state.defaultButton = Button()->isDefault();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
        } else if (Button()->isEnabled() && Button()->isVisible()) {
            Button()->click();
        }
    }

private:
    ButtonWidget* Button() const { return static_cast<ButtonWidget*>(widget()); }

    // "&Solve Puzzle" is read "Solve Puzzle"; "&&" stands for one ampersand.
    static QString WithoutMnemonic(const QString& text) {
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
                ++i;
            }
            plain += text[i];
        }
        return plain;
    }
};

QAccessibleInterface* DialogAccessibleFactory(const QString&, QObject* object) {
    if (auto* dialog = dynamic_cast<DialogWidget*>(object)) {
        return new DialogAccessible(dialog);
    }
    if (auto* button = dynamic_cast<ButtonWidget*>(object)) {
        return new PushButtonAccessible(button);
    }
    if (auto* list = qobject_cast<QComboBox*>(object);
        list != nullptr && dynamic_cast<DialogWidget*>(list->window()) != nullptr) {
        return new NamedListAccessible(list);
    }
    return nullptr;
}

} // namespace

void InstallDialogInput() {
    static DialogKeys* keys = nullptr;
    if (keys == nullptr) {
        keys = new DialogKeys;
        keys->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keys);
        QAccessible::installFactory(&DialogAccessibleFactory);
    }
}

} // namespace afx
