// Test support: user actions go through the toolkit's own input path (QTest events on the
// window) where the toolkit offers one, so modality, enabled state and focus apply as they
// would for a person at the screen.

#include "platform/window/TestSupport.h"

#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Wayland.h"
#include "platform/window/detail/Widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMoveEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace afxtest {
namespace {

// Plays the user for tests: it sends clicks, keys, drops and menu choices to the widget behind an
// HWND, and reads back what the window shows. Since a modal call blocks its caller, a test leaves
// a script first; the hooks that InitTestApplication installs take the script out of its slot when
// the dialog, message box or file dialog opens, so it serves once. Menus work alike, with a hook
// TriggerMenu sets for a single call. A handle without a widget mostly yields false or an empty
// value. For input functions, true tells that the action was delivered, not what the program made
// of it.
QWidget* WidgetOf(HWND window) {
    afx::WindowObject* object = afx::Lookup(window);
    return object ? object->widget.data() : nullptr;
}

// Qt counts a widget as visible and enabled only if its ancestors are too, so a control in a
// hidden or disabled window is refused here.
bool Usable(QWidget* widget) {
    return widget != nullptr && widget->isVisible() && widget->isEnabled();
}

// Brings any image format to one 32-bit word a pixel, 0xAARRGGBB, in rows without gaps: pixel (x,
// y) is at y * width + x, so in an image 3 wide, row 2 starts at index 6.
Image ToImage(const QImage& source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    Image image;
    image.width = argb.width();
    image.height = argb.height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        std::copy(line, line + image.width,
                  image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
    }
    return image;
}

// A click delivered to the window as the window system delivers it, so modality, the
// widget under the pointer and the context menu on a right click all apply.
bool ClickAt(QWidget* widget, Qt::MouseButton button, QPoint local) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // Qt makes the native window only when the widget is first shown or its id is asked for; until
    // then there is nothing to click.
    if (window == nullptr) {
        return false;
    }
    QTest::mouseClick(window, button, Qt::NoModifier, widget->mapTo(top, local));
    return true;
}

// True when the entries, or those of a submenu, hold the command `id` enabled.
bool CanPick(const std::vector<afx::MenuEntry>& entries, UINT id) {
    for (const afx::MenuEntry& entry : entries) {
        // Skipping a greyed submenu skips all it holds, as a user could not open it.
        if (entry.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) {
            continue;
        }
        // An entry with a popup is judged by the popup's contents; its own id is not compared.
        if (entry.popup ? CanPick(entry.popup->entries, id) : entry.id == id) {
            return true;
        }
    }
    return false;
}

// Runs `trigger` with the context menu's popup replaced by a recorder that picks `choose`,
// after running `whileOpen` (when given) as if it happened while the menu was open.
bool TriggerMenu(const std::function<void()>& trigger, UINT choose,
                 const std::function<void()>& whileOpen = nullptr) {
    // Stays false if the trigger never brought up a menu, which is what the callers want to know.
    // The menu must therefore open while trigger runs, not later.
    bool opened = false;
    afx::SetMenuPopupHook([&](const std::vector<afx::MenuEntry>& entries) -> UINT_PTR {
        opened = true;
        if (whileOpen) {
            whileOpen();
        }
        // A command that is missing or disabled counts as dismissing the menu, as does choose 0,
        // which callers pass to learn only whether a menu opens.
        return choose != 0 && CanPick(entries, choose) ? choose : 0;
    });
    trigger();
    // The hook refers to locals of this call, so it must be gone before the function returns.
    afx::SetMenuPopupHook(nullptr);
    return opened;
}

std::function<void(CDialog&)>& NextScript() {
    static std::function<void(CDialog&)> script;
    return script;
}

// The modal loop hook: the script OnNextModal set runs inside the loop, once the window
// is shown.
void RunNextScript(CDialog& dialog) {
    // Emptied before the script runs, so a dialog the script opens does not run it again, and the
    // script can set one for that inner dialog by OnNextModal. The explicit null below is needed
    // because a moved-from std::function need not be empty.
    std::function<void(CDialog&)> script = std::move(NextScript());
    if (!script) {
        return;
    }
    NextScript() = nullptr;
    const HWND hwnd = dialog.m_hWnd;
    QWidget* widget = afx::Lookup(hwnd)->widget;
    // The zero timer fires once the dialog's loop handles events. With the widget as its context,
    // the call is dropped if the widget is deleted before that.
    QTimer::singleShot(0, widget, [&dialog, hwnd, widget, script = std::move(script)] {
        // The script acts as a user, who sees the window first.
        QElapsedTimer waited;
        waited.start();
        while (widget->windowHandle() == nullptr || !widget->windowHandle()->isExposed()) {
            // After ten seconds the script runs even if the window was never exposed, so a test
            // fails on its own checks and does not hang here.
            if (waited.elapsed() > 10000 || !afx::Lookup(hwnd)) {
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        }
        afx::CallSafely([&] { script(dialog); });
        // Whatever the script left open is closed the way a user would.
        if (CDialogAccess::LoopRunning(dialog)) {
            // Looked up again, as the script may have destroyed the window.
            if (afx::WindowObject* o = afx::Lookup(hwnd); o && o->widget) {
                static_cast<QDialog*>(o->widget.data())->reject();
            }
        }
        // The dialog may refuse to be rejected, for instance by handling IDCANCEL without ending;
        // EndDialog then ends it with IDABORT, a result a test can tell from a user's cancel.
        if (CDialogAccess::LoopRunning(dialog)) {
            dialog.EndDialog(IDABORT);
        }
    });
}

// The texts pile up over all message boxes until ClearMessageBoxTexts; the script is for the next
// box alone.
struct BoxLog {
    std::vector<std::string> texts;
    std::function<void(const std::string&)> script;
};

BoxLog& Boxes() {
    static BoxLog log;
    return log;
}

void SeeMessageBox(QMessageBox& box) {
    const std::string text = box.text().toStdString();
    // Logged before the script runs, so the script already finds this text in MessageBoxTexts.
    Boxes().texts.push_back(text);
    std::function<void(const std::string&)> script = std::move(Boxes().script);
    Boxes().script = nullptr;
    if (script) {
        afx::CallSafely([&] { script(text); });
    }
    // The script may have closed the box itself, so both steps below first ask whether it is still
    // visible.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok); ok != nullptr && box.isVisible()) {
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Reached when the box has no OK button or the click did not close it; the box must not stay
    // open, as its caller is waiting.
    if (box.isVisible()) {
        box.done(QMessageBox::Ok);
    }
}

std::function<std::string(const std::vector<std::string>&)>& NextFileChoice() {
    static std::function<std::string(const std::vector<std::string>&)> choose;
    return choose;
}

// No script, or a script that gives an empty path, cancels the dialog. The script receives the
// name filters the dialog offers, so a test can check them.
void SeeFileDialog(QFileDialog& dialog) {
    auto choose = std::move(NextFileChoice());
    NextFileChoice() = nullptr;
    std::string path;
    if (choose) {
        std::vector<std::string> filters;
        for (const QString& filter : dialog.nameFilters()) {
            filters.push_back(filter.toStdString());
        }
        afx::CallSafely([&] { path = choose(filters); });
    }
    if (path.empty()) {
        dialog.reject();
        return;
    }
    // The path is in the file system's encoding, which decodeName turns into the toolkit's text.
    dialog.selectFile(QFile::decodeName(path.c_str()));
    // QFileDialog declares accept as protected, so it is called through the base class; being
    // virtual, it is still QFileDialog's version that runs.
    static_cast<QDialog&>(dialog).accept(); // QFileDialog checks the choice first
}

} // namespace

void InitTestApplication() {
    // The hooks are set before the early return below, so they are in place even when the toolkit
    // was already started.
    afx::SetModalLoopHook(&RunNextScript);
    afx::SetMessageBoxHook(&SeeMessageBox);
    afx::SetFileDialogHook(&SeeFileDialog);
    if (afx::UiStarted()) {
        return;
    }
    // Must come before StartUi, as Qt reads the variable when the application object is made. A
    // platform set from outside wins, so the same tests can run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "mosaiq-test";
    static char* argv[] = {name, nullptr};
    afx::StartUi(argc, argv);
}

// Only one script can wait: a second call before a dialog opens replaces the first, and an empty
// function withdraws it.
void OnNextModal(std::function<void(CDialog& dialog)> script) {
    afx::SetModalLoopHook(&RunNextScript);
    NextScript() = std::move(script);
}

// The script has to be set first, since DoModal returns only when the dialog has ended.
INT_PTR RunModal(CDialog& dialog, std::function<void(CDialog& dialog)> script) {
    OnNextModal(std::move(script));
    return dialog.DoModal();
}

CDialog* ActiveModal() {
    return afx::InnermostModal();
}

// Handles events until done() holds, and returns whether it did. The condition is tested before
// any event is handled, so one that already holds returns at once.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Bounds every wait for events, so a condition that another thread changes without
    // any event is still seen promptly.
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (elapsed.elapsed() > timeout.count()) {
            // Asked once more, as the condition may have come true between the loop's test and the
            // look at the clock.
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // processEvents does not by itself carry out each deleteLater, so these deletions are
        // delivered explicitly; otherwise a widget DeleteWidget put off could outlive the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// One pass over what is already queued, without waiting for more; for something that takes time,
// use PumpUntil.
void PumpPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Click(HWND button) {
    auto* widget = qobject_cast<QAbstractButton*>(WidgetOf(button));
    if (!Usable(widget)) {
        return false;
    }
    // Goes through the top-level window, so a button behind a modal dialog does not receive the
    // click though the result is still true.
    return ClickAt(widget, Qt::LeftButton, widget->rect().center());
}

bool ClickDlgItem(const CWnd& dialog, int nId) {
    CWnd* item = dialog.GetDlgItem(nId);
    return item != nullptr && Click(item->m_hWnd);
}

bool ChooseListItem(HWND comboBox, int index) {
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(comboBox));
    if (!Usable(combo) || index < 0 || index >= combo->count()) {
        return false;
    }
    // What the list does when the user picks an entry in its popup.
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, the signal that stands for a user's choice.
    // Emitting it here also covers picking the entry that is already selected.
    emit combo->activated(index);
    return true;
}

bool PressEscape(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    QTest::keyClick(widget, Qt::Key_Escape);
    return true;
}

bool PressEnter(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    // Qt::Key_Return is the main Enter key; the keypad's is Qt::Key_Enter.
    QTest::keyClick(widget, Qt::Key_Return);
    return true;
}

bool TypeKey(HWND window, UINT vk) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    // A person's typing goes to the control with the focus, so the key is sent there, or to the
    // window itself if no control has it.
    QWidget* target = widget->focusWidget() != nullptr ? widget->focusWidget() : widget;
    Qt::Key key = Qt::Key_unknown;
    switch (vk) {
    case VK_LEFT:
        key = Qt::Key_Left;
        break;
    case VK_UP:
        key = Qt::Key_Up;
        break;
    case VK_RIGHT:
        key = Qt::Key_Right;
        break;
    case VK_DOWN:
        key = Qt::Key_Down;
        break;
    case '\r':
        key = Qt::Key_Return;
        break;
    case ' ':
        key = Qt::Key_Space;
        break;
    case '\t':
        key = Qt::Key_Tab;
        break;
    default:
        // Virtual key codes of letters and digits equal their upper-case ASCII codes: 'C' is 'A' +
        // 2 and becomes Qt::Key_A + 2. A lower-case letter is not such a code and is refused
        // below.
        if (vk >= 'A' && vk <= 'Z') {
            key = static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
        } else if (vk >= '0' && vk <= '9') {
            key = static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
        }
    }
    if (key == Qt::Key_unknown) {
        return false;
    }
    QTest::keyClick(target, key);
    return true;
}

HWND FocusWindow(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return nullptr;
    }
    QWidget* focus = widget->focusWidget();
    // focusWidget() names the child that would have the focus if the window were active;
    // hasFocus() tells whether it really receives the keys now.
    if (focus == nullptr || !focus->hasFocus()) {
        focus = widget->hasFocus() ? widget : nullptr;
    }
    for (QWidget* w = focus; w != nullptr; w = w->parentWidget()) {
        if (auto* button = dynamic_cast<afx::ButtonWidget*>(w)) {
            return button->Hwnd();
        }
        if (auto* dialog = dynamic_cast<afx::DialogWidget*>(w)) {
            // A dialog counts only when it has the focus itself. Met on the way up from a control,
            // it is passed over, so the control can be found by the search below.
            if (w == focus) {
                return dialog->Handle();
            }
        }
    }
    // Other controls: find the window whose widget it is.
    for (HWND child : ChildWindows(window)) {
        if (WidgetOf(child) == focus) {
            return child;
        }
    }
    return nullptr;
}

namespace {
std::string RoleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
        return "button";
    case QAccessible::CheckBox:
        return "check box";
    case QAccessible::ComboBox:
        return "combo box";
    case QAccessible::StaticText:
        return "label";
    case QAccessible::Graphic:
        return "image";
    default:
        // The number keeps an unexpected role recognizable in a failed comparison.
        return "role " + std::to_string(static_cast<int>(role));
    }
}
} // namespace

// Lists the children in the order the accessibility interface gives them, which need not be that
// of ChildWindows. A child is tied to a handle by its widget; one without a window of the layer
// keeps the default handle.
std::vector<AccessibleItem> AccessibleChildren(HWND window) {
    std::vector<AccessibleItem> items;
    QWidget* widget = WidgetOf(window);
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (iface == nullptr) {
        return items;
    }
    const std::vector<HWND> children = ChildWindows(window);
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child == nullptr) {
            continue;
        }
        AccessibleItem item;
        item.role = RoleName(child->role());
        item.name = child->text(QAccessible::Name).toStdString();
        for (HWND h : children) {
            if (WidgetOf(h) == child->object()) {
                item.window = h;
            }
        }
        items.push_back(item);
    }
    return items;
}

std::string AccessibleDescription(HWND window) {
    QWidget* widget = WidgetOf(window);
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return iface ? iface->text(QAccessible::Description).toStdString() : std::string();
}

// Takes the way of a screen reader and sends no mouse event, so it also tests that the control
// offers the press action at all. False means it does not.
bool PressAccessibly(HWND control) {
    QWidget* widget = WidgetOf(control);
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (actions == nullptr ||
        !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        return false;
    }
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

bool SetMinimized(HWND window, bool minimized) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isWindow()) {
        return false;
    }
    if (minimized) {
        widget->showMinimized();
    } else {
        widget->showNormal();
    }
    // Compares the state after the call with the one asked for, so a request that did not take
    // effect is reported as false.
    return widget->isMinimized() == minimized;
}

bool PressCloseBox(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isWindow() || !widget->isVisible()) {
        return false;
    }
    // Sends the close event a title bar's button would. The window may turn it down, so true does
    // not mean it has closed.
    widget->close();
    return true;
}

namespace {

// The entries as a screen reader finds them in the toolkit's popup: whether an item is a
// check item, and checked, is read from the popup's own items.
std::vector<MenuItem> ItemsOf(const std::vector<afx::MenuEntry>& entries) {
    std::vector<MenuItem> items;
    // A popup filled the way the layer fills its own, never shown and gone when the function
    // returns.
    QMenu popup;
    afx::FillPopupMenu(popup, entries);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&popup);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const afx::MenuEntry& entry = entries[i];
        MenuItem item;
        item.separator = (entry.flags & MF_SEPARATOR) != 0;
        // Separators and submenus get id 0, which FindMenuItem never matches, so only real
        // commands can be found.
        item.id = item.separator || entry.popup ? 0 : static_cast<UINT>(entry.id);
        item.text = entry.text;
        item.enabled = (entry.flags & (MF_GRAYED | MF_DISABLED)) == 0;
        item.radio = entry.radio;
        // Pairs entry and popup item by position, which holds only while FillPopupMenu adds
        // exactly one item for each entry, separators included.
        QAccessibleInterface* action = menu != nullptr ? menu->child(static_cast<int>(i)) : nullptr;
        if (action != nullptr && !item.separator) {
            item.checkable = action->state().checkable != 0;
            item.checked = action->state().checked != 0;
        }
        if (entry.popup) {
            item.items = ItemsOf(entry.popup->entries);
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

std::vector<MenuItem> ContextMenuItems(HWND window) {
    afx::WindowObject* object = afx::Lookup(window);
    if (object == nullptr || !object->systemMenu) {
        return {};
    }
    return ItemsOf(object->systemMenu->entries);
}

// Searches depth first and returns a pointer into the caller's list, valid only as long as that
// list lives and is not changed. Passing a temporary would leave it dangling.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, UINT id) {
    for (const MenuItem& item : items) {
        if (!item.separator && id != 0 && item.id == id) {
            return &item;
        }
        if (const MenuItem* inner = FindMenuItem(item.items, id)) {
            return inner;
        }
    }
    return nullptr;
}

bool ChooseContextMenuItem(HWND window, UINT id, const std::function<void()>& whileOpen) {
    // Kept in a local because item points into it.
    const std::vector<MenuItem> items = ContextMenuItems(window);
    const MenuItem* item = FindMenuItem(items, id);
    if (item == nullptr || !item->enabled) {
        return false;
    }
    QWidget* widget = WidgetOf(window);
    // The menu is opened directly, not by an input event, and the hook then picks the command. The
    // result says whether the menu opened.
    return TriggerMenu(
        [&] { afx::OpenSystemMenu(window, widget->mapToGlobal(QPoint(0, 0)), false); }, id,
        whileOpen);
}

bool RightClickOpensMenu(HWND window, POINT clientPoint) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    const QPoint pos(clientPoint.x, clientPoint.y);
    QWidget* target = widget->childAt(pos);
    QWidget* receiver = target ? target : widget;
    // The point is relative to the window and has to become relative to the child hit: (15, 30)
    // over a child at (10, 20) is (5, 10) there.
    const QPoint local = receiver->mapFrom(widget, pos);
    return TriggerMenu([&] { ClickAt(receiver, Qt::RightButton, local); }, 0);
}

bool MenuKeyOpensMenu(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    return TriggerMenu([&] { QTest::keyClick(widget, Qt::Key_Menu); }, 0);
}

bool ShiftF10OpensMenu(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    return TriggerMenu([&] { QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier); }, 0);
}

bool TypeControlKey(HWND window, UINT letter) {
    QWidget* widget = WidgetOf(window);
    // Takes upper-case letters only: 'C' sends Ctrl+C to the control with the focus.
    if (widget == nullptr || !widget->isVisible() || letter < 'A' || letter > 'Z') {
        return false;
    }
    QWidget* target = widget->focusWidget() != nullptr ? widget->focusWidget() : widget;
    QTest::keyClick(target, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')), Qt::ControlModifier);
    return true;
}

// Sets what to run while the next box is open. The box is answered with OK afterwards in any case,
// even if no script is set.
void OnNextMessageBox(std::function<void(const std::string& text)> script) {
    Boxes().script = std::move(script);
}

std::vector<std::string> MessageBoxTexts() {
    return Boxes().texts;
}

void ClearMessageBoxTexts() {
    Boxes().texts.clear();
}

void OnNextFileDialog(std::function<std::string(const std::vector<std::string>& filters)> choose) {
    NextFileChoice() = std::move(choose);
}

bool DropFiles(HWND window, const std::vector<std::string>& paths) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    // Lives on the stack: the events only point to it, and sendEvent returns after the widget has
    // handled them, so it outlasts their use.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        urls << QUrl::fromLocalFile(QFile::decodeName(path.c_str()));
    }
    data.setUrls(urls);
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    // As in a real drag, a widget that does not accept the entry is never offered the drop.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    if (!drop.isAccepted()) {
        return false;
    }
    // Lets work that the drop handler has queued run before the test looks at the outcome.
    PumpPending();
    return true;
}

// The reverse of ToImage, with the same row layout; pixels must hold at least width * height
// values. False if the file cannot be written or the format is not known.
bool SavePicture(const Image& image, const std::string& path, const char* format) {
    QImage picture(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width,
                    image.width, line);
    }
    QImageWriter writer(QFile::decodeName(path.c_str()), format);
    return writer.write(picture);
}

// Sends WM_TIMER at once, without waiting for the interval and without asking whether such a timer
// is set, so a test can step through time.
void DeliverTimer(HWND window, UINT_PTR nIDEvent) {
    afx::Send(window, WM_TIMER, nIDEvent, 0);
}

// pElapse may be null, and is written only when the timer is found running; the value is in
// milliseconds.
bool IsTimerArmed(HWND window, UINT_PTR nIDEvent, UINT* pElapse) {
    afx::WindowObject* object = afx::Lookup(window);
    if (object == nullptr) {
        return false;
    }
    auto it = object->timers.find(nIDEvent);
    if (it == object->timers.end() || !it->second->isActive()) {
        return false;
    }
    if (pElapse != nullptr) {
        *pElapse = static_cast<UINT>(it->second->interval());
    }
    return true;
}

// Notes each new position and returns false, so the widget still receives the event. The QPointer
// becomes null when the widget is deleted, which lets the recorder outlive the window it watches.
struct MoveRecorder::Filter : QObject {
    QPointer<QWidget> widget;
    std::vector<CPoint> positions;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget && event->type() == QEvent::Move) {
            const QPoint at = static_cast<QMoveEvent*>(event)->pos();
            positions.emplace_back(at.x(), at.y());
        }
        return false;
    }
};

// For a handle without a widget nothing is installed and the list stays empty. Moves made before
// construction are not recorded.
MoveRecorder::MoveRecorder(HWND window) : m_filter(std::make_unique<Filter>()) {
    m_filter->widget = WidgetOf(window);
    if (m_filter->widget) {
        m_filter->widget->installEventFilter(m_filter.get());
    }
}

MoveRecorder::~MoveRecorder() {
    if (m_filter->widget) {
        m_filter->widget->removeEventFilter(m_filter.get());
    }
}

std::vector<CPoint> MoveRecorder::Positions() const {
    return m_filter->positions;
}

// Counts paint events that reach an owner-drawn button whose window entry has no image yet, that
// is, the moments a user could see it blank. The event type is tested first, as the filter sees
// the events of the whole application and the cast is the dearer test.
struct EmptyButtonPaintCounter::Filter : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (auto* button = dynamic_cast<afx::ButtonWidget*>(watched);
                button != nullptr && button->OwnerDraw()) {
                afx::WindowObject* object = afx::Lookup(button->Hwnd());
                if (object != nullptr && object->image == nullptr) {
                    ++count;
                }
            }
        }
        return false;
    }
};

EmptyButtonPaintCounter::EmptyButtonPaintCounter() : m_filter(std::make_unique<Filter>()) {
    // Installed on the application and not on single buttons, so buttons created later are counted
    // too.
    QCoreApplication::instance()->installEventFilter(m_filter.get());
}

EmptyButtonPaintCounter::~EmptyButtonPaintCounter() {
    QCoreApplication::instance()->removeEventFilter(m_filter.get());
}

int EmptyButtonPaintCounter::Count() const {
    return m_filter->count;
}

// Returns a copy, so a caller can destroy children while going through the list.
std::vector<HWND> ChildWindows(HWND window) {
    std::vector<HWND> children;
    if (afx::WindowObject* object = afx::Lookup(window)) {
        for (std::uintptr_t child : object->children) {
            children.push_back(reinterpret_cast<HWND>(child));
        }
    }
    return children;
}

// Asks only whether the widget itself was hidden. A shown control in a window that is not on the
// screen passes here and fails in IsVisible.
bool IsShown(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && !widget->isHidden();
}

bool IsVisible(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isVisible();
}

std::vector<std::string> ListItems(HWND comboBox) {
    std::vector<std::string> items;
    if (auto* combo = qobject_cast<QComboBox*>(WidgetOf(comboBox))) {
        for (int i = 0; i < combo->count(); ++i) {
            items.push_back(combo->itemText(i).toStdString());
        }
    }
    return items;
}

bool IsDefaultButton(HWND button) {
    auto* push = qobject_cast<QPushButton*>(WidgetOf(button));
    return push != nullptr && push->isDefault();
}

// Compares with the control its window remembers, so it holds even while that window is not
// active, unlike FocusWindow, which wants the real keyboard focus.
bool HasFocus(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->window()->focusWidget() == widget;
}

std::string WindowTitle(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget ? widget->windowTitle().toStdString() : std::string();
}

// Reads the native window's state and not the widget's own record of it. Without a native window
// the answer is Normal.
WindowState GetWindowState(HWND window) {
    QWidget* widget = WidgetOf(window);
    const Qt::WindowStates states = widget && widget->windowHandle()
                                        ? widget->windowHandle()->windowStates()
                                        : Qt::WindowNoState;
    // Both flags can be set at once, when a maximized window goes full screen; full screen then
    // wins.
    if (states & Qt::WindowFullScreen) {
        return WindowState::FullScreen;
    }
    return (states & Qt::WindowMaximized) ? WindowState::Maximized : WindowState::Normal;
}

bool RequestWindowState(HWND window, WindowState state) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || !widget->isWindow() || widget->windowHandle() == nullptr) {
        return false;
    }
    // Indexed by the value of WindowState, so the order here must follow the enumeration: a new or
    // moved state needs its entry in the same place.
    static constexpr Qt::WindowState kStates[] = {Qt::WindowNoState, Qt::WindowMaximized,
                                                  Qt::WindowFullScreen};
    widget->windowHandle()->setWindowStates(kStates[static_cast<int>(state)]);
    return true;
}

// A window counts as fixed when its minimum and maximum sizes agree; a resizable one gives the
// default Size.
Size FixedClientSize(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || widget->minimumSize() != widget->maximumSize()) {
        return Size{};
    }
    return Size{widget->minimumWidth(), widget->minimumHeight()};
}

bool IsExposed(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->windowHandle() != nullptr &&
           widget->windowHandle()->isExposed() && !afx::WaitingToMapAnew(widget);
}

std::string FontFamily(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget ? widget->font().family().toStdString() : std::string();
}

// Measures with the widget's own font and style whether a text fits on one line. With text null
// the control's own label is taken; a combo box ignores text and is judged by its widest entry.
bool TextFits(HWND window, const char* text, std::string* detail) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return false;
    }
    const QFontMetrics metrics(widget->font());
    auto advance = [&](const QString& raw) {
        QString shown = raw;
        // Drops the mark of an access key, which takes no room. Of a doubled one the first stays:
        // "&Save" measures as "Save" and "A && B" as "A & B".
        shown.remove(QRegularExpression("&(?!&)"));
        return metrics.horizontalAdvance(shown);
    };
    auto own = [&](const QString& fallback) {
        return text != nullptr ? QString::fromUtf8(text) : fallback;
    };
    QStyle* style = widget->style();
    int width = 0;
    // For a control that is none of the kinds below, width stays 0 and only the height of the font
    // is compared.
    QRect room = widget->rect();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) {
            width = std::max(width, advance(combo->itemText(i)));
        }
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The field without the frame and the drop-down arrow, since text under the arrow would be
        // cut off.
        room = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                     combo);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        width = advance(own(button->text()));
        room =
            style->subElementRect(qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                                                                   : QStyle::SE_PushButtonContents,
                                  &option, button);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        width = advance(own(label->text()));
        room = label->contentsRect();
    }
    const bool fits = width <= room.width() && metrics.height() <= room.height();
    if (detail != nullptr) {
        *detail = "text " + std::to_string(width) + " x " + std::to_string(metrics.height()) +
                  " in " + std::to_string(room.width()) + " x " + std::to_string(room.height());
    }
    return fits;
}

int FontPointSize(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget ? widget->font().pointSize() : 0;
}

// Has the widget paint itself into an image, so it works for a hidden or covered window too.
// GrabShown takes the pixels from the screen.
Image GrabWindow(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return {};
    }
    return ToImage(widget->grab().toImage());
}

Image GrabShown(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || widget->window()->windowHandle() == nullptr) {
        return {};
    }
    QWidget* top = widget->window();
    // The screen is asked for a part of the top-level window, so the control's corner is first
    // expressed in that window's coordinates.
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return ToImage(top->screen()
                       ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
                       .toImage());
}

// A paint DC brings its own painter, which stays with its owner. For a memory DC a painter is
// opened on the selected bitmap and ended on return. Otherwise nothing is drawn.
void FillRect(HDC dc, const RECT& rect, COLORREF color) {
    afx::DcObject* object = afx::LookupDc(dc);
    if (object == nullptr) {
        return;
    }
    std::unique_ptr<QPainter> own;
    QPainter* painter = object->kind == afx::DcKind::Paint ? object->painter : nullptr;
    if (object->kind == afx::DcKind::Memory && object->selectedImage &&
        !object->selectedImage->isNull()) {
        own = std::make_unique<QPainter>(object->selectedImage.get());
        painter = own.get();
    }
    if (painter != nullptr) {
        // A COLORREF keeps red in the lowest byte, 0x00BBGGRR, so 0x0000FF is pure red.
        const QColor qcolor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        // RECT leaves out its right and bottom edges while a QRect made of two points includes
        // both, hence the - 1: left 0 and right 10 fill the columns 0 to 9.
        painter->fillRect(
            QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)), qcolor);
    }
}

Image BitmapPixels(HBITMAP bitmap) {
    afx::BitmapObject* object = afx::LookupBitmap(bitmap);
    if (object == nullptr || !object->image) {
        return {};
    }
    return ToImage(*object->image);
}

bool SaveScreenshot(HWND window, const std::string& pngPath) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->grab().save(QString::fromStdString(pngPath), "PNG");
}

// Each counter is read by itself, so the numbers form one consistent picture only while no other
// thread changes them. Comparing two results around an action shows what it left behind.
LiveObjects GetLiveObjects() {
    afx::Counters& counters = afx::LiveCounters();
    LiveObjects live;
    live.windows = counters.windows.load();
    live.buttons = counters.buttons.load();
    live.bitmaps = counters.bitmaps.load();
    live.dcs = counters.dcs.load();
    live.timers = counters.timers.load();
    return live;
}

int PendingCrossThreadCalls() {
    return afx::PendingCrossThreadCalls();
}

bool IsRefusingCrossThreadCalls() {
    return afx::RefusingCrossThreadCalls();
}

bool IsUiThread() {
    return afx::OnUiThread();
}

} // namespace afxtest
