// Windows: the registry behind HWND, the widgets that stand for dialogs and controls,
// message routing (message maps, OnCmdMsg, reflection, default processing) and the CWnd,
// CDialog, CButton, CComboBox and CMenu operations.

#include "platform/kernel/Kernel.h"
#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace afx {
namespace {

// The registry. Its structure and the fields other threads read (wnd, parent, children,
// id) change under the lock, on the user-interface thread only; everything else in a
// WindowObject is touched on that thread alone.
std::mutex& RegistryMutex() {
    // A function-local static is built on first use, so code running during static initialization
    // still finds a constructed lock. The lock is not recursive: code that holds it must search
    // with FindLocked, because Lookup would lock it a second time.
    static std::mutex mutex;
    return mutex;
}

// Owns the window objects, keyed by handle. The unique_ptr keeps an object's address stable while
// the table grows, so a WindowObject pointer stays good until DestroyWindowTree takes its entry
// out.
std::unordered_map<std::uintptr_t, std::unique_ptr<WindowObject>>& Registry() {
    static std::unordered_map<std::uintptr_t, std::unique_ptr<WindowObject>> windows;
    return windows;
}

// The caller must hold RegistryMutex. A handle that is not registered gives nullptr. The pointer
// may be used after the lock is released on the user-interface thread alone, since that is where
// entries are erased.
WindowObject* FindLocked(HWND hWnd) {
    auto it = Registry().find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it == Registry().end() ? nullptr : it->second.get();
}

// Widgets that are inside a notification they sent, or running a modal loop: destroying
// one of them (or an ancestor) is deferred until control has left it.
std::vector<QPointer<QWidget>>& BusyWidgets() {
    // QPointer entries turn null when their widget dies, and IsBusy then passes over them. A
    // widget whose notifications nest is listed once per level.
    static std::vector<QPointer<QWidget>> busy;
    return busy;
}

// Marks a widget busy for the guard's scope. The destructor searches from the back, so with nested
// guards on one widget it removes a single entry and the outer guard's stays. If the widget died
// meanwhile, m_widget and its entry are both null; a null entry matches and the list still shrinks
// by one.
class BusyGuard {
public:
    explicit BusyGuard(QWidget* widget) : m_widget(widget) { BusyWidgets().push_back(widget); }
    ~BusyGuard() {
        auto& busy = BusyWidgets();
        auto it = std::find(busy.rbegin(), busy.rend(), m_widget);
        if (it != busy.rend()) {
            // base() of a reverse iterator points one past the element it refers to, hence the
            // std::next. In a list A, B, A the search stops at index 2, where base() would give 3
            // and std::next(it).base() gives 2, the entry to erase.
            busy.erase(std::next(it).base());
        }
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    QPointer<QWidget> m_widget;
};

// Walks from a busy widget up through its parents, so the answer is true for the widget and its
// ancestors but not for siblings or children. While a button's click is handled, its dialog counts
// as busy too; so does the owner of a dialog in its modal loop, as the owner is that dialog's
// parent widget.
bool IsBusy(QWidget* widget) {
    for (const QPointer<QWidget>& busy : BusyWidgets()) {
        for (QWidget* w = busy.data(); w != nullptr; w = w->parentWidget()) {
            if (w == widget) {
                return true;
            }
        }
    }
    return false;
}

// Toolkit callbacks must not let an exception unwind through the event loop; a handler
// that throws is treated as having handled the message.
template <class F> void CallSafely(F&& f) {
    // When f throws, a variable it was about to assign keeps its earlier value. DoModal relies on
    // this: setFocus and destroyed are preset to TRUE, which is then what a throwing OnInitDialog
    // or DestroyWindow leaves behind.
    try {
        f();
    } catch (...) {
        OutputDebugStringA("window layer: a message handler threw; the exception was dropped\n");
    }
}

// Dialogs inside DoModal, outermost first. DoModal adds the dialog before OnInitDialog and removes
// it once its loop is over, so OnInitDialog already sees its dialog here.
std::vector<CDialog*>& ModalStack() {
    static std::vector<CDialog*> stack;
    return stack;
}

std::function<void(CDialog&)>& NextModalScript() {
    static std::function<void(CDialog&)> script;
    return script;
}

MenuPopupHook& PopupHook() {
    static MenuPopupHook hook;
    return hook;
}

// Menus that may be dereferenced. A CMenu carries the address of its MenuObject as its handle, and
// the CMenu methods check that address against this set first; DestroyWindowTree takes a menu out
// before its memory is freed. There is no lock, so it belongs to the user-interface thread.
std::unordered_set<MenuObject*>& Menus() {
    static std::unordered_set<MenuObject*> menus;
    return menus;
}

std::vector<MenuEntry> DefaultSystemMenu() {
    return {MenuEntry{MF_STRING, SC_CLOSE, "Close"}};
}

// Before the user interface has started, or with no screen, this gives 96, at which ScaleForDpi
// leaves sizes unchanged.
double ScreenDpi() {
    if (!UiStarted() || QGuiApplication::primaryScreen() == nullptr) {
        return 96.0;
    }
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

// Statics show '&' as an underline marker unless SS_NOPREFIX; "&&" is a literal '&'.
QString StaticText(const std::string& text, DWORD style) {
    if (style & SS_NOPREFIX) {
        return QString::fromStdString(text);
    }
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the marker and copies the character after it unread, which is what makes a doubled
        // '&' come out as one: "&Open" gives "Open" and "A && B" gives "A & B". A '&' at the very
        // end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return QString::fromStdString(shown);
}

// A null pointer equals nothing, not even another null. The cast to unsigned char is needed
// because tolower is undefined for negative values, which a plain char above 0x7f may have. The
// last comparison holds when both strings ended together, so a mere prefix does not match.
bool EqualsNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

bool StartsWithNoCase(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// RECT's right and bottom lie just outside the rectangle, so the plain difference is the size:
// left 10 and right 30 give a width of 20.
QRect ToQRect(const RECT& rc) {
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// Adds the width and height instead of using QRect::right() and bottom(), which name the last
// pixel inside and are one less. A QRect at (10, 5) of size 20 x 8 becomes left 10, top 5, right
// 30, bottom 13.
RECT ToRect(const QRect& rc) {
    return RECT{rc.x(), rc.y(), rc.x() + rc.width(), rc.y() + rc.height()};
}

bool IsButtonKind(Kind kind) {
    return kind == Kind::PushButton || kind == Kind::CheckBox;
}

void SetFocusPolicy(QWidget* widget, Kind kind, DWORD style) {
    if (kind == Kind::Static || kind == Kind::IconStatic) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else if (kind == Kind::PushButton && (style & BS_TYPEMASK) == BS_OWNERDRAW) {
        // Tiles never take the focus: no focus look, and Enter stays with the default button.
        widget->setFocusPolicy(Qt::NoFocus);
    } else {
        // Without WS_TABSTOP a control can still get the focus by a click, but the Tab key passes
        // it by.
        widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// The widget of a new button window (push, default push, owner draw, check box).
QWidget* CreateButtonWidget(WindowObject* object, QWidget* parent, DWORD style) {
    // The click slots capture the handle and not the object. A handler may destroy the window, and
    // NotifyParent then finds nothing under the handle instead of following a dangling pointer.
    // The caller still has to set the geometry, apply the state and store the widget in the
    // object.
    const HWND hwnd = ToHwnd(object);
    const DWORD type = style & BS_TYPEMASK;
    QWidget* widget = nullptr;
    if (object->kind == Kind::CheckBox) {
        auto* box = new QCheckBox(parent);
        box->setText(QString::fromStdString(object->text));
        // Qt toggles the box before it emits clicked, so BN_CLICKED sees the new state.
        QObject::connect(box, &QCheckBox::clicked, box, [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
        widget = box;
    } else {
        auto* button = new ButtonWidget(hwnd, type == BS_OWNERDRAW, parent);
        if (type != BS_OWNERDRAW) {
            button->setText(QString::fromStdString(object->text));
        }
        // An auto-default push button becomes the dialog's default button while it has the focus.
        // Owner-drawn buttons are kept out of that, and BS_DEFPUSHBUTTON names the one that Enter
        // presses from the start.
        button->setAutoDefault(type != BS_OWNERDRAW);
        button->setDefault(type == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, button,
                         [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
        widget = button;
    }
    SetFocusPolicy(widget, object->kind, style);
    return widget;
}

// The template sizes a check box for a narrower system font than ours: take what the
// text lacks from the gap between box and text, so the control keeps its rectangle.
void FitCheckBoxText(QCheckBox* box) {
    // Needs the final geometry, as it compares the wanted width with the present one. With a
    // wanted width of 103 in a box of 100 and a style spacing of 6, the overflow is 3 and the
    // spacing becomes 3 pixels. An overflow of 10 would give -4 and is held at 1, so part of the
    // lack then remains.
    const int overflow = box->sizeHint().width() - box->width();
    if (overflow <= 0) {
        return;
    }
    const int spacing = box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    box->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: %1px; }").arg(std::max(1, spacing - overflow)));
}

void ApplyCommonState(QWidget* widget, DWORD style) {
    widget->setEnabled((style & WS_DISABLED) == 0);
    // Set explicitly, so a hidden control stays hidden when its dialog is shown.
    widget->setVisible((style & WS_VISIBLE) != 0);
}

// Builds one control of a template: the class name and style choose the Kind and the CWnd class,
// and an unknown class name becomes a static. The window is registered before its widget exists
// because the widget's slots need the handle. The CWnd made here belongs to the WindowObject and
// dies with it.
void CreateTemplateControl(WindowObject* dialog, const DLGITEMTEMPLATE_DESC& item) {
    const DWORD style = item.style;
    const char* cls = item.pszClass ? item.pszClass : "";
    Kind kind = Kind::Static;
    std::unique_ptr<CWnd> wnd;
    if (EqualsNoCase(cls, "button")) {
        const DWORD type = style & BS_TYPEMASK;
        kind = (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) ? Kind::CheckBox : Kind::PushButton;
        wnd = std::make_unique<CButton>();
    } else if (EqualsNoCase(cls, "combobox")) {
        kind = Kind::ComboBox;
        wnd = std::make_unique<CComboBox>();
    } else {
        kind = (style & SS_TYPEMASK) == SS_ICON ? Kind::IconStatic : Kind::Static;
        wnd = std::make_unique<CStatic>();
    }
    // Taken in a statement of its own: the order in which a call's arguments are evaluated is not
    // fixed, so wnd.get() beside std::move(wnd) might read a pointer that has already been moved
    // away.
    CWnd* target = wnd.get();
    WindowObject* object = RegisterWindow(kind, ToHwnd(dialog), item.nId, target, std::move(wnd));
    object->style = style;
    object->exStyle = item.exStyle;
    object->text = item.pszText ? item.pszText : "";
    const HWND hwnd = ToHwnd(object);
    QWidget* parent = dialog->widget;

    QRect rect(DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
               DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy));
    QWidget* widget = nullptr;
    switch (kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
        widget = CreateButtonWidget(object, parent, style);
        break;
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        // The toolkit emits activated for a user's choice, also when the same item is chosen
        // again, and not for setCurrentIndex. CB_SETCURSEL and CB_SELECTSTRING therefore send no
        // CBN_SELCHANGE.
        QObject::connect(combo, &QComboBox::activated, combo,
                         [hwnd](int) { NotifyParent(hwnd, CBN_SELCHANGE); });
        // The template's height includes the dropped-down list; the closed box is one line.
        const int closed = std::min(rect.height(), combo->sizeHint().height());
        const int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
        // Turns the height left for the list into a number of rows. With a template height of 120
        // pixels, a closed box of 22 and a font height of 14, a row is 16 and (120 - 22) / 16
        // gives 6 rows. At least one row is shown, also when the template leaves no room for a
        // list.
        combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / itemHeight));
        rect.setHeight(closed);
        widget = combo;
        SetFocusPolicy(widget, kind, style);
        break;
    }
    case Kind::IconStatic: {
        auto* label = new QLabel(parent);
        const int size = GetSystemMetrics(SM_CXICON);
        HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(item.nImageId));
        // An icon that is not found leaves the label empty; the control still gets the icon size
        // below.
        if (const QIcon* qicon = LookupIcon(icon)) {
            label->setPixmap(qicon->pixmap(size, size));
        }
        // As in Win32, an icon static takes the icon's size.
        rect.setSize(QSize(size, size));
        widget = label;
        SetFocusPolicy(widget, kind, style);
        break;
    }
    // kind is not Dialog at this point, as the class name choice above cannot yield it; the label
    // completes the switch over the enumeration.
    case Kind::Static:
    case Kind::Dialog: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setText(StaticText(object->text, style));
        label->setAlignment((style & SS_TYPEMASK) == SS_CENTER ? Qt::AlignHCenter | Qt::AlignTop
                                                               : Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        SetFocusPolicy(widget, Kind::Static, style);
        break;
    }
    }
    // Must come before FitCheckBoxText, which reads the box's width.
    widget->setGeometry(rect);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        FitCheckBoxText(box);
    }
    ApplyCommonState(widget, style);
    object->widget = widget;
}

// Places a new dialog: centred over its owner's frame if the owner is on screen, else on the
// primary screen, else at the origin when there is no screen at all.
QPoint InitialDialogPosition(QWidget* owner, QSize size) {
    if (owner != nullptr && owner->isVisible()) {
        const QRect frame = owner->frameGeometry();
        return frame.center() - QPoint(size.width() / 2, size.height() / 2);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return QPoint(0, 0);
    }
    // Centred across, a little above the middle: a board build makes the dialog grow
    // downwards from its top-left corner, which stays where it is.
    const QRect area = screen->availableGeometry();
    // In an area of 1920 x 1040 at the origin, a dialog of 400 x 300 goes to x = 760 and y = 740 /
    // 4 = 185, where the middle would be 370. The std::max keeps the top-left corner inside the
    // area when the dialog is larger than it.
    return QPoint(area.x() + std::max(0, (area.width() - size.width()) / 2),
                  area.y() + std::max(0, (area.height() - size.height()) / 4));
}

// Builds the dialog's window object, its widget and then its controls, without showing anything.
// The object holds a plain pointer to the CDialog, which stays the caller's. The owner is handed
// to the toolkit as parent widget but is not recorded in the registry, so LookupParent finds no
// parent for a dialog and DestroyWindowTree on the owner does not walk into it.
WindowObject* CreateDialogWindow(CDialog* dialog, const DLGTEMPLATE_DESC& tmpl,
                                 WindowObject* owner) {
    WindowObject* object = RegisterWindow(Kind::Dialog, nullptr, 0, dialog, nullptr);
    object->style = tmpl.style;
    object->exStyle = tmpl.exStyle;
    object->text = tmpl.pszCaption ? tmpl.pszCaption : "";
    object->dialog = dialog;
    const HWND hwnd = ToHwnd(object);

    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (tmpl.style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        object->systemMenu = std::make_unique<MenuObject>();
        object->systemMenu->entries = DefaultSystemMenu();
        // The wrapper that GetSystemMenu hands out points back at its own MenuObject. Its address
        // must be in the Menus set as well, or the CMenu methods would turn it down.
        object->systemMenu->wrapper.m_hMenu = reinterpret_cast<HMENU>(object->systemMenu.get());
        Menus().insert(object->systemMenu.get());
    }
    if (tmpl.style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    auto* widget = new DialogWidget(hwnd, owner ? owner->widget.data() : nullptr, flags);
    widget->setWindowTitle(QString::fromStdString(object->text));
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(tmpl.nPointSize > 0 ? tmpl.nPointSize : 8);
    // Weights from 600 up become bold: 400 is drawn normal and 700 bold. The font is set before
    // the controls are made, so they inherit it and their size hints are measured with it.
    font.setBold(tmpl.nWeight >= 600);
    font.setItalic(tmpl.bItalic != FALSE);
    widget->setFont(font);
    const QSize client(DialogUnitsToPixelsX(tmpl.cx), DialogUnitsToPixelsY(tmpl.cy));
    widget->setFixedSize(client);
    widget->move(InitialDialogPosition(owner ? owner->widget.data() : nullptr, client));
    object->widget = widget;

    // The Menu key and Shift+F10 open the system menu from the keyboard. No pointer position goes
    // with a key, so the menu opens at the lower left corner of the focused control, or of the
    // dialog when no control has the focus.
    if (object->systemMenu) {
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            auto* shortcut = new QShortcut(keys, widget);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, widget, [hwnd] {
                WindowObject* o = Lookup(hwnd);
                if (o == nullptr || !o->widget) {
                    return;
                }
                QWidget* focus = o->widget->focusWidget();
                QWidget* anchor = focus ? focus : o->widget.data();
                OpenSystemMenu(hwnd, anchor->mapToGlobal(QPoint(0, anchor->height())), false);
            });
        }
    }
    // Template order becomes the order of the registry's child list. FocusFirstTabStop takes the
    // first fitting control in it, and LookupChildWnd the first of several controls that share an
    // id.
    for (const DLGITEMTEMPLATE_DESC& item : tmpl.items) {
        CreateTemplateControl(object, item);
    }
    return object;
}

// Gives the focus to the first tab stop that is shown and enabled, and leaves it alone when there
// is none. The child list is copied under the lock and walked without it, because Lookup takes the
// lock itself.
void FocusFirstTabStop(WindowObject* dialog) {
    std::vector<std::uintptr_t> children;
    {
        std::lock_guard lock(RegistryMutex());
        children = dialog->children;
    }
    for (std::uintptr_t handle : children) {
        WindowObject* child = Lookup(reinterpret_cast<HWND>(handle));
        // Runs before the dialog is shown, when isVisible() would be false for its controls;
        // isHidden() reads the control's own flag. isEnabledTo() likewise looks no further up than
        // the dialog.
        if (child != nullptr && child->widget && (child->style & WS_TABSTOP) &&
            !child->widget->isHidden() && child->widget->isEnabledTo(dialog->widget)) {
            child->widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace

// ---- Registry

HWND ToHwnd(const WindowObject* object) {
    // The handle is the registry key and not the object's address, so it must be resolved through
    // Lookup and cannot be cast back to a WindowObject.
    return object ? reinterpret_cast<HWND>(object->handle) : nullptr;
}

// The lock is released on return, so the object may be used on the user-interface thread alone;
// elsewhere the result is good for a null test. Code that has called a handler looks its handle up
// again, and nullptr then means that the handler destroyed the window.
WindowObject* Lookup(HWND hWnd) {
    if (hWnd == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(RegistryMutex());
    return FindLocked(hWnd);
}

// This and the next three lookups read what they need under the lock and return a copy, so other
// threads may call them. The lock protects the reading and not the CWnd behind the returned
// pointer, which can go away later.
CWnd* LookupWnd(HWND hWnd) {
    std::lock_guard lock(RegistryMutex());
    WindowObject* object = FindLocked(hWnd);
    return object ? object->wnd : nullptr;
}

// Searches direct children, under one lock for parent and children so that the list cannot change
// in between. When ids repeat, the child registered first is found.
CWnd* LookupChildWnd(HWND parent, int id) {
    std::lock_guard lock(RegistryMutex());
    WindowObject* object = FindLocked(parent);
    if (object == nullptr) {
        return nullptr;
    }
    for (std::uintptr_t handle : object->children) {
        WindowObject* child = FindLocked(reinterpret_cast<HWND>(handle));
        if (child != nullptr && child->id == id) {
            return child->wnd;
        }
    }
    return nullptr;
}

// Gives 0 for an unknown handle, which is also the id that dialogs are registered with.
int LookupId(HWND hWnd) {
    std::lock_guard lock(RegistryMutex());
    WindowObject* object = FindLocked(hWnd);
    return object ? object->id : 0;
}

HWND LookupParent(HWND hWnd) {
    std::lock_guard lock(RegistryMutex());
    WindowObject* object = FindLocked(hWnd);
    return object ? reinterpret_cast<HWND>(object->parent) : nullptr;
}

// Makes the window object and gives it a handle; the caller fills in style, text and widget
// afterwards. The object is complete in the fields other threads read before it enters the table.
// ownedWnd is for a CWnd the layer made itself; for a caller's own CWnd it is null and wnd is a
// plain pointer. With a parent handle that is not registered, the window exists but is in no child
// list. The counters raised here are lowered again in DestroyWindowTree.
WindowObject* RegisterWindow(Kind kind, HWND parent, int id, CWnd* wnd,
                             std::unique_ptr<CWnd> ownedWnd) {
    auto object = std::make_unique<WindowObject>();
    object->handle = NewHandle();
    object->kind = kind;
    object->id = id;
    object->wnd = wnd;
    object->ownedWnd = std::move(ownedWnd);
    object->parent = reinterpret_cast<std::uintptr_t>(parent);
    WindowObject* raw = object.get();
    {
        std::lock_guard lock(RegistryMutex());
        if (WindowObject* parentObject = FindLocked(parent)) {
            parentObject->children.push_back(raw->handle);
        }
        Registry().emplace(raw->handle, std::move(object));
    }
    if (wnd != nullptr) {
        wnd->m_hWnd = ToHwnd(raw);
    }
    ++LiveCounters().windows;
    if (IsButtonKind(kind)) {
        ++LiveCounters().buttons;
    }
    return raw;
}

// Takes down a window from the leaves up: children, timers, menu, CWnd link, registry entry,
// widget, and the owned CWnd at the end. An unknown handle is ignored, so destroying twice does no
// harm. The child list is copied first because destroying a child erases it from the parent's
// list, which would upset a loop over the list itself.
void DestroyWindowTree(HWND hWnd) {
    WindowObject* object = Lookup(hWnd);
    if (object == nullptr) {
        return;
    }
    std::vector<std::uintptr_t> children;
    {
        std::lock_guard lock(RegistryMutex());
        children = object->children;
    }
    for (std::uintptr_t child : children) {
        DestroyWindowTree(reinterpret_cast<HWND>(child));
    }
    // This may run inside the timeout of one of these timers, so they are stopped now and deleted
    // later by the event loop.
    for (auto& [id, timer] : object->timers) {
        timer->stop();
        timer->deleteLater();
        --LiveCounters().timers;
    }
    object->timers.clear();
    if (object->systemMenu) {
        Menus().erase(object->systemMenu.get());
    }
    // Clears the CWnd's handle before anything is freed. The destructor of a CWnd that still had a
    // handle would call DestroyWindow for a window that is already being taken down.
    if (object->wnd != nullptr) {
        object->wnd->m_hWnd = nullptr;
    }
    QPointer<QWidget> widget = object->widget;
    const bool button = IsButtonKind(object->kind);
    // Receives the object under the lock but outlives that scope, so the object and its CWnd are
    // freed with the lock released. A destructor that looks up a handle would otherwise wait for a
    // lock its own thread holds.
    std::unique_ptr<WindowObject> owned;
    {
        std::lock_guard lock(RegistryMutex());
        if (WindowObject* parent = FindLocked(reinterpret_cast<HWND>(object->parent))) {
            auto& siblings = parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), object->handle),
                           siblings.end());
        }
        auto it = Registry().find(object->handle);
        owned = std::move(it->second);
        Registry().erase(it);
    }
    --LiveCounters().windows;
    if (button) {
        --LiveCounters().buttons;
    }
    if (widget) {
        // Deleting a widget that is still emitting a signal or running a loop would return into
        // freed memory, so a busy one is hidden and left to the event loop. Its handle is already
        // out of the registry, so later events on it find no window. A busy control makes its
        // dialog busy too, so the dialog's widget is not deleted around it.
        if (IsBusy(widget)) {
            widget->hide();
            widget->deleteLater();
        } else {
            delete widget.data();
        }
    }
    // The layer's own CWnd (template controls) goes last, its window already gone.
    owned.reset();
}

// ---- Messages

LRESULT Send(WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam) {
    // The common way in for messages. A window with a CWnd gets it through WindowProc, that is
    // message map first and default processing after; one without goes straight to the default. No
    // window gives 0. It does not change threads; the global SendMessage does that.
    if (object == nullptr) {
        return 0;
    }
    if (object->wnd != nullptr) {
        return object->wnd->WindowProc(message, wParam, lParam);
    }
    return DefaultProc(object, message, wParam, lParam);
}

LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Send(Lookup(hWnd), message, wParam, lParam);
}

// Reports a control's event to its parent as WM_COMMAND, with the id in the low word and the code
// in the high word: id 5 with code 1 travels as 0x10005. CWnd::OnCommand takes the two apart
// again.
void NotifyParent(HWND control, UINT code) {
    WindowObject* object = Lookup(control);
    if (object == nullptr) {
        return;
    }
    WindowObject* parent = Lookup(reinterpret_cast<HWND>(object->parent));
    if (parent == nullptr) {
        return;
    }
    // The handler may close or destroy the dialog while the toolkit is still emitting the
    // control's signal. The guard has DestroyWindowTree put off deleting the control and its
    // parents until this call is over.
    BusyGuard guard(object->widget);
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(object->id), static_cast<WORD>(code));
    CallSafely([&] { Send(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control)); });
}

// Default processing, where a message ends that no message map handled. The first switch serves
// windows in general; what falls through it is tried as a combo box message, and windows of
// another kind answer 0.
LRESULT DefaultProc(WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam) {
    if (object == nullptr) {
        return 0;
    }
    const HWND hwnd = ToHwnd(object);
    QWidget* widget = object->widget;
    switch (message) {
    case WM_SYSCOMMAND:
        // Win32 reserves the low four bits of the command for the system, so they are masked off
        // before comparing. WM_CLOSE is sent and not handled in place, so that a class with its
        // own WM_CLOSE handler gets it first.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            return Send(object, WM_CLOSE, 0, 0);
        }
        if ((wParam & 0xFFF0) == SC_MINIMIZE && widget != nullptr) {
            widget->showMinimized();
        }
        return 0;
    case WM_CLOSE:
        if (object->kind == Kind::Dialog) {
            // As the dialog manager does: the close request becomes IDCANCEL.
            HWND cancel = nullptr;
            // The command is sent whether or not the dialog has a cancel button; the button's
            // handle goes along if there is one. The window is not destroyed here: that is left to
            // whatever handles IDCANCEL, by default CDialog::OnCancel.
            if (CWnd* button = LookupChildWnd(hwnd, IDCANCEL)) {
                cancel = button->m_hWnd;
            }
            return Send(object, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel));
        }
        DestroyWindowTree(hwnd);
        return 0;
    // Reflection: the parent was asked to draw and hands the request back to the control's own
    // CWnd, where CButton::OnChildNotify calls DrawItem. A parent class that handles WM_DRAWITEM
    // in its message map comes before this.
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (item == nullptr) {
            return FALSE;
        }
        CWnd* child = LookupWnd(item->hwndItem);
        LRESULT result = FALSE;
        if (child != nullptr && child->OnChildNotify(message, wParam, lParam, &result)) {
            return TRUE;
        }
        return FALSE;
    }
    case WM_SETICON: {
        HICON icon = reinterpret_cast<HICON>(lParam);
        HICON& slot = wParam == ICON_BIG ? object->bigIcon : object->smallIcon;
        HICON previous = slot;
        slot = icon;
        if (widget != nullptr) {
            // The toolkit keeps one icon per window where Win32 has two, so one is put together
            // from the pixmaps of both slots. A slot without a known icon adds nothing. The caller
            // gets back the handle that was in the slot before.
            QIcon combined;
            for (HICON h : {object->bigIcon, object->smallIcon}) {
                if (const QIcon* q = LookupIcon(h)) {
                    for (const QSize& size : q->availableSizes()) {
                        combined.addPixmap(q->pixmap(size));
                    }
                }
            }
            widget->setWindowIcon(combined);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? object->bigIcon : object->smallIcon);
    case WM_GETTEXTLENGTH:
        // Counts the bytes of the stored text, without a terminator; a character outside ASCII
        // takes more than one byte in UTF-8.
        return static_cast<LRESULT>(object->text.size());
    case BM_GETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            // No notification: only a user's click sends BN_CLICKED.
            box->setChecked(static_cast<int>(wParam) == BST_CHECKED);
        }
        return 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP || !IsButtonKind(object->kind)) {
            return 0;
        }
        // The object keeps just the handle and the earlier one is returned. Neither bitmap is
        // freed here, so the caller stays in charge of both.
        HBITMAP previous = object->image;
        object->image = reinterpret_cast<HBITMAP>(lParam);
        if (widget != nullptr) {
            widget->update();
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(object->image) : 0;
    default:
        break;
    }

    auto* combo = qobject_cast<QComboBox*>(widget);
    if (combo == nullptr) {
        return 0;
    }
    const int count = combo->count();
    switch (message) {
    case CB_ADDSTRING: {
        const char* text = reinterpret_cast<const char*>(lParam);
        const QString item = QString::fromUtf8(text ? text : "");
        int index = count;
        // Keeps a sorted list sorted by stepping past the items that are not greater, ignoring
        // case. Adding "orange" to "apple", "Pear" stops at "Pear" and inserts at 1. An equal item
        // goes behind those already there. The index returned is where the item landed, so indexes
        // a caller remembered from there on move up by one.
        if (object->style & CBS_SORT) {
            index = 0;
            while (index < count &&
                   QString::compare(combo->itemText(index), item, Qt::CaseInsensitive) <= 0) {
                ++index;
            }
        }
        combo->insertItem(index, item);
        return index;
    }
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_SETCURSEL: {
        // wParam is unsigned and carries a signed index: the -1 of SetCurSel(-1) arrives as a huge
        // number and the cast through INT_PTR brings it back. An index outside the list clears the
        // selection and gives CB_ERR, also when clearing was what the caller wanted.
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (index < 0 || index >= count) {
            combo->setCurrentIndex(-1);
            return CB_ERR;
        }
        combo->setCurrentIndex(index);
        return index;
    }
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
        const char* text = reinterpret_cast<const char*>(lParam);
        if (text == nullptr || count == 0) {
            return CB_ERR;
        }
        const QString prefix = QString::fromUtf8(text);
        // The search begins behind this item, and -1 means from the top. A start outside the list
        // is treated as -1.
        int start = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (start < -1 || start >= count) {
            start = -1;
        }
        for (int step = 1; step <= count; ++step) {
            // Goes round the list once and looks at the start item last. With 4 items and start 2
            // the order is 3, 0, 1, 2; with start -1 it is 0, 1, 2, 3.
            const int index = (start + step) % count;
            if (StartsWithNoCase(combo->itemText(index), prefix)) {
                if (message == CB_SELECTSTRING) {
                    combo->setCurrentIndex(index);
                }
                return index;
            }
        }
        return CB_ERR;
    }
    case CB_GETLBTEXTLEN: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) {
            return CB_ERR;
        }
        // Length in UTF-8 bytes without the terminator, the same measure CB_GETLBTEXT copies by.
        return static_cast<LRESULT>(combo->itemText(index).toUtf8().size());
    }
    case CB_GETLBTEXT: {
        const int index = static_cast<int>(wParam);
        char* buffer = reinterpret_cast<char*>(lParam);
        if (index < 0 || index >= count || buffer == nullptr) {
            return CB_ERR;
        }
        // The message carries no buffer size. The caller must bring room for the length from
        // CB_GETLBTEXTLEN plus one byte for the terminator, as CComboBox::GetLBText does.
        const QByteArray text = combo->itemText(index).toUtf8();
        std::memcpy(buffer, text.constData(), static_cast<std::size_t>(text.size()));
        buffer[text.size()] = '\0';
        return text.size();
    }
    case CB_RESETCONTENT:
        combo->clear();
        return 0;
    default:
        return 0;
    }
}

// ---- Dialog units, dpi

int DialogUnitsToPixelsX(int units) {
    // A horizontal dialog unit is a quarter of the base character width, taken as 6 pixels at 96
    // dpi. 100 units are 150 pixels at 96 dpi and 225 at 144.
    return static_cast<int>(std::lround(units * 6.0 * ScreenDpi() / 96.0 / 4.0));
}

int DialogUnitsToPixelsY(int units) {
    // A vertical unit is an eighth of the base character height, taken as 13 pixels at 96 dpi. 100
    // units give 162.5, which lround takes away from zero to 163. Rounding is done on the final
    // product, so the error does not add up over a long distance.
    return static_cast<int>(std::lround(units * 13.0 * ScreenDpi() / 96.0 / 8.0));
}

int ScaleForDpi(int pixels) {
    // Takes a size meant for 96 dpi to the screen's: 18 pixels at 120 dpi are 22.5 and become 23.
    return static_cast<int>(std::lround(pixels * ScreenDpi() / 96.0));
}

// ---- Modal loops and test seams

CDialog* InnermostModal() {
    return ModalStack().empty() ? nullptr : ModalStack().back();
}

CDialog* OutermostModal() {
    return ModalStack().empty() ? nullptr : ModalStack().front();
}

// The script is used once, by the next DoModal that reaches its loop. A DoModal that returns
// early, or whose dialog ends inside OnInitDialog, leaves it for the one after.
void SetNextModalScript(std::function<void(CDialog&)> script) {
    NextModalScript() = std::move(script);
}

void SetMenuPopupHook(MenuPopupHook hook) {
    PopupHook() = std::move(hook);
}

void OpenSystemMenu(HWND hwnd, QPoint globalPos, bool byMouse) {
    WindowObject* object = Lookup(hwnd);
    if (object == nullptr || !object->systemMenu || !object->widget) {
        return;
    }
    // A copy, because the hook or the menu's event loop below can run code that changes the
    // entries or destroys the window they belong to.
    const std::vector<MenuEntry> entries = object->systemMenu->entries;
    UINT_PTR chosen = 0;
    if (PopupHook()) {
        // With a hook installed no menu is shown; the hook gets the entries and its return value
        // counts as the chosen id.
        chosen = PopupHook()(entries);
    } else {
        QMenu menu(object->widget);
        for (const MenuEntry& entry : entries) {
            if (entry.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(QString::fromStdString(entry.text));
            action->setData(QVariant::fromValue<qulonglong>(entry.id));
            action->setEnabled((entry.flags & (MF_GRAYED | MF_DISABLED)) == 0);
        }
        QPointer<QWidget> guard(object->widget);
        QAction* action = menu.exec(globalPos);
        if (action != nullptr && guard) {
            chosen = static_cast<UINT_PTR>(action->data().toULongLong());
        }
    }
    // 0 stands for nothing chosen, so an entry with id 0 sends no command. The window is looked up
    // again since it may have gone while the menu was open. A choice by mouse carries the opening
    // position packed into two words, one by keyboard carries 0.
    if (chosen != 0 && Lookup(hwnd) != nullptr) {
        const LPARAM where =
            byMouse ? MAKELPARAM(static_cast<WORD>(globalPos.x()), static_cast<WORD>(globalPos.y()))
                    : 0;
        CallSafely([&] { Send(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), where); });
    }
}

// ---- Widgets

void DialogWidget::reject() {
    // QDialog's own reject, which the Escape key calls, would hide the window behind the dialog's
    // back. It is turned into an IDCANCEL command instead and the base class is not called, so
    // OnCancel or an override decides whether the dialog ends. DoModal uses the same way to close
    // what a script left open.
    CallSafely([&] {
        HWND cancel = nullptr;
        if (CWnd* button = LookupChildWnd(m_hwnd, IDCANCEL)) {
            cancel = button->m_hWnd;
        }
        Send(m_hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
             reinterpret_cast<LPARAM>(cancel));
    });
}

void DialogWidget::accept() {
    // The counterpart of reject for IDOK: the dialog stays open unless the command's handler ends
    // it.
    CallSafely([&] {
        HWND ok = nullptr;
        if (CWnd* button = LookupChildWnd(m_hwnd, IDOK)) {
            ok = button->m_hWnd;
        }
        Send(m_hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    });
}

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The window stays until the dialog itself ends: the close box is a request.
    event->ignore();
    // The request goes from WM_SYSCOMMAND to WM_CLOSE to an IDCANCEL command, and the dialog's
    // message map can step in at any of the three.
    CallSafely([&] { Send(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void DialogWidget::paintEvent(QPaintEvent*) {
    WindowObject* object = Lookup(m_hwnd);
    if (object == nullptr) {
        return;
    }
    QPainter painter(this);
    // While WM_PAINT is handled, the painter can be reached through the window object. The earlier
    // value is kept so that a paint inside a paint puts it back, and the object is looked up again
    // afterwards because the handler may have destroyed the window.
    QPainter* previous = object->paintPainter;
    object->paintPainter = &painter;
    CallSafely([&] { Send(object, WM_PAINT, 0, 0); });
    if (WindowObject* still = Lookup(m_hwnd)) {
        still->paintPainter = previous;
    }
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event) {
    WindowObject* object = Lookup(m_hwnd);
    if (object == nullptr || !object->systemMenu) {
        event->ignore();
        return;
    }
    // A right click on a control is the control's own business, not the dialog's menu.
    if (event->reason() == QContextMenuEvent::Mouse && childAt(event->pos()) != nullptr) {
        event->ignore();
        return;
    }
    event->accept();
    OpenSystemMenu(m_hwnd, event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
}

// An ordinary button is drawn by the toolkit. An owner-drawn one asks its parent with WM_DRAWITEM;
// unless the parent handles that itself, DefaultProc passes it back to the button's DrawItem.
void ButtonWidget::paintEvent(QPaintEvent* event) {
    if (!m_ownerDraw) {
        QPushButton::paintEvent(event);
        return;
    }
    WindowObject* object = Lookup(m_hwnd);
    if (object == nullptr) {
        return;
    }
    const HWND parent = reinterpret_cast<HWND>(object->parent);
    QPainter painter(this);
    HDC dc = CreatePaintDc(m_hwnd, &painter);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(object->id);
    item.itemAction = ODA_DRAWENTIRE;
    // The states are bits and can combine: a pressed button that also has the focus reports
    // ODS_SELECTED | ODS_FOCUS.
    item.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) |
                     (isEnabled() ? 0 : ODS_DISABLED);
    item.hwndItem = m_hwnd;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width(), height()};
    CallSafely([&] {
        Send(parent, WM_DRAWITEM, static_cast<WPARAM>(object->id), reinterpret_cast<LPARAM>(&item));
    });
    // The device context draws through the local painter, so it has to go before the painter does
    // at the end of the function. CallSafely catches what a handler throws, so this line is
    // reached in that case too.
    DeleteDC(dc);
}

} // namespace afx

using afx::Lookup;
using afx::OnUi;
using afx::RunOnUi;
using afx::WindowObject;

// ---------------------------------------------------------------------------------
// Templates and strings

namespace {

// Holds pointers and copies nothing: a registered template or string must live as long as it can
// be looked up. The mutex protects the tables, not what the pointers refer to.
struct ResourceTables {
    std::mutex mutex;
    std::unordered_map<UINT, const DLGTEMPLATE_DESC*> dialogs;
    std::unordered_map<UINT, const char*> strings;
};

ResourceTables& Resources() {
    static ResourceTables tables;
    return tables;
}

CWinApp*& CurrentApp() {
    static CWinApp* app = nullptr;
    return app;
}

} // namespace

// Registering an id again replaces the earlier template.
void AfxRegisterDialogTemplate(const DLGTEMPLATE_DESC& dialogTemplate) {
    std::lock_guard lock(Resources().mutex);
    Resources().dialogs[dialogTemplate.nId] = &dialogTemplate;
}

const DLGTEMPLATE_DESC* AfxFindDialogTemplate(UINT nId) {
    std::lock_guard lock(Resources().mutex);
    auto it = Resources().dialogs.find(nId);
    return it == Resources().dialogs.end() ? nullptr : it->second;
}

void AfxRegisterString(UINT nId, const char* pszText) {
    std::lock_guard lock(Resources().mutex);
    Resources().strings[nId] = pszText;
}

// The text is copied into rString while the lock is held. For an unknown id, or one registered
// with a null pointer, rString keeps its old content and the result is FALSE.
BOOL AfxLoadString(UINT nId, std::string& rString) {
    std::lock_guard lock(Resources().mutex);
    auto it = Resources().strings.find(nId);
    if (it == Resources().strings.end() || it->second == nullptr) {
        return FALSE;
    }
    rString = it->second;
    return TRUE;
}

// ---------------------------------------------------------------------------------
// CCmdTarget

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The end of the chain of message maps: no base map, and a single entry whose message is 0,
    // the mark at which FindMessageEntry stops.
    static const AFX_MSGMAP_ENTRY entries[] = {AFX_MSGMAP_ENTRY{}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// Searches the most derived class's map first and then its bases, so a derived entry hides a base
// one; within a map the earlier entry wins. WM_COMMAND must also match the code and lie in the id
// range: an entry from 100 to 110 takes 105. For other messages code and id are ignored, which is
// why OnWndMsg passes zeros.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry && entry->nMessage != 0;
             ++entry) {
            if (entry->nMessage != nMessage) {
                continue;
            }
            if (nMessage != WM_COMMAND ||
                (entry->nCode == nCode && nID >= entry->nID && nID <= entry->nLastID)) {
                return entry;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The code is cut to 16 bits, the width it has inside wParam: an nCode of -1 is looked up as
    // 0xFFFF.
    const AFX_MSGMAP_ENTRY* entry =
        FindMessageEntry(WM_COMMAND, static_cast<UINT>(static_cast<WORD>(nCode)), nID);
    if (entry == nullptr) {
        return FALSE;
    }
    // With pHandlerInfo the caller wants to know who would handle the command; the handler is
    // reported and not run.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pfn = entry->pfn;
        return TRUE;
    }
    entry->pfn(this, 0, 0);
    return TRUE;
}

// ---------------------------------------------------------------------------------
// CMenu

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    // The address in m_hMenu is compared with the set of live menus before it is followed. A
    // separator takes neither the id nor the text it was given.
    return OnUi<BOOL>(FALSE, [&] {
        auto* menu = reinterpret_cast<afx::MenuObject*>(m_hMenu);
        if (menu == nullptr || afx::Menus().count(menu) == 0) {
            return FALSE;
        }
        afx::MenuEntry entry;
        entry.flags = nFlags;
        if ((nFlags & MF_SEPARATOR) == 0) {
            entry.id = nIDNewItem;
            entry.text = lpszNewItem ? lpszNewItem : "";
        }
        menu->entries.push_back(std::move(entry));
        return TRUE;
    });
}

UINT CMenu::GetMenuItemCount() const {
    return OnUi<UINT>(0, [&] {
        auto* menu = reinterpret_cast<afx::MenuObject*>(m_hMenu);
        if (menu == nullptr || afx::Menus().count(menu) == 0) {
            return UINT{0};
        }
        return static_cast<UINT>(menu->entries.size());
    });
}

// A position outside the menu, or a menu that is gone, gives -1 as an unsigned value, 0xFFFFFFFF.
UINT CMenu::GetMenuItemID(int nPos) const {
    return OnUi<UINT>(static_cast<UINT>(-1), [&] {
        auto* menu = reinterpret_cast<afx::MenuObject*>(m_hMenu);
        if (menu == nullptr || afx::Menus().count(menu) == 0 || nPos < 0 ||
            nPos >= static_cast<int>(menu->entries.size())) {
            return static_cast<UINT>(-1);
        }
        return static_cast<UINT>(menu->entries[static_cast<std::size_t>(nPos)].id);
    });
}

std::string CMenu::GetMenuString(int nPos) const {
    return OnUi<std::string>("", [&] {
        auto* menu = reinterpret_cast<afx::MenuObject*>(m_hMenu);
        if (menu == nullptr || afx::Menus().count(menu) == 0 || nPos < 0 ||
            nPos >= static_cast<int>(menu->entries.size())) {
            return std::string();
        }
        return menu->entries[static_cast<std::size_t>(nPos)].text;
    });
}

// ---------------------------------------------------------------------------------
// CWnd

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// A CWnd that goes out of scope takes its window with it. The qualified name says what a
// destructor can do anyway: the derived parts are already gone, so an override of DestroyWindow
// does not run here. A class that needs its override must destroy its window earlier.
CWnd::~CWnd() {
    if (m_hWnd != nullptr) {
        CWnd::DestroyWindow();
    }
}

// Gives the registered CWnd or nullptr. Unlike MFC it makes no temporary wrapper for a window
// without one.
CWnd* CWnd::FromHandle(HWND hWnd) {
    return afx::LookupWnd(hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return afx::LookupChildWnd(m_hWnd, nID);
}

int CWnd::GetDlgCtrlID() const {
    return afx::LookupId(m_hWnd);
}

CWnd* CWnd::GetParent() const {
    return afx::LookupWnd(afx::LookupParent(m_hWnd));
}

LONG CWnd::GetWindowLong(int nIndex) const {
    return ::GetWindowLong(m_hWnd, nIndex);
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(GetWindowLong(GWL_STYLE));
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->widget) {
            return FALSE;
        }
        QWidget* widget = object->widget;
        // Asks for the control's own state, relative to its parent. A plain isEnabled() would also
        // be false while the whole dialog is disabled. As in Win32 the result tells whether the
        // window was disabled before, not whether the call worked.
        const bool wasDisabled = !widget->isEnabledTo(widget->parentWidget());
        widget->setEnabled(bEnable != FALSE);
        // The style bit must follow the widget: GetWindowLong reports WS_DISABLED from the stored
        // style and does not ask the widget.
        if (bEnable) {
            object->style &= ~WS_DISABLED;
        } else {
            object->style |= WS_DISABLED;
        }
        return wasDisabled ? TRUE : FALSE;
    });
}

BOOL CWnd::IsWindowEnabled() const {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->widget) {
            return FALSE;
        }
        QWidget* widget = object->widget;
        return widget->isEnabledTo(widget->parentWidget()) ? TRUE : FALSE;
    });
}

BOOL CWnd::IsWindowVisible() const {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* object = Lookup(m_hWnd);
        // Also needs the parents to be shown, unlike the result of ShowWindow, which reads the
        // window's own flag. For a visible control in a dialog not yet shown, this gives FALSE
        // while ShowWindow reports it as shown before.
        return object && object->widget && object->widget->isVisible() ? TRUE : FALSE;
    });
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->widget) {
            return FALSE;
        }
        QWidget* widget = object->widget;
        const bool wasShown = !widget->isHidden();
        // SW_HIDE hides; other values are not told apart and show the window.
        if (nCmdShow == SW_HIDE) {
            widget->hide();
            object->style &= ~WS_VISIBLE;
        } else {
            widget->show();
            object->style |= WS_VISIBLE;
        }
        return wasShown ? TRUE : FALSE;
    });
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    const std::string text = lpszString ? lpszString : "";
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr) {
            return;
        }
        // The stored text is what GetWindowText returns, '&' markers included. It is kept even
        // where the widget shows nothing of it, as for owner-drawn buttons and combo boxes.
        object->text = text;
        QWidget* widget = object->widget;
        if (widget == nullptr) {
            return;
        }
        // The static casts below hold because the kind decided the widget's class when the control
        // was created; a new kind needs its case here as well as there.
        switch (object->kind) {
        case afx::Kind::Dialog:
            widget->setWindowTitle(QString::fromStdString(text));
            break;
        case afx::Kind::PushButton:
            if ((object->style & BS_TYPEMASK) != BS_OWNERDRAW) {
                static_cast<QPushButton*>(widget)->setText(QString::fromStdString(text));
            }
            break;
        case afx::Kind::CheckBox:
            static_cast<QCheckBox*>(widget)->setText(QString::fromStdString(text));
            break;
        case afx::Kind::Static:
            static_cast<QLabel*>(widget)->setText(afx::StaticText(text, object->style));
            break;
        case afx::Kind::ComboBox:
        case afx::Kind::IconStatic:
            break;
        }
    });
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    std::string text;
    GetWindowText(text);
    // One byte is kept for the terminator: "Restart" with an nMaxCount of 5 gives "Rest" and
    // returns 4.
    const int length = std::min(static_cast<int>(text.size()), nMaxCount - 1);
    std::memcpy(lpszStringBuf, text.data(), static_cast<std::size_t>(length));
    lpszStringBuf[length] = '\0';
    return length;
}

void CWnd::GetWindowText(std::string& rString) const {
    rString = OnUi<std::string>("", [&] {
        WindowObject* object = Lookup(m_hWnd);
        return object ? object->text : std::string();
    });
}

int CWnd::GetWindowTextLength() const {
    std::string text;
    GetWindowText(text);
    return static_cast<int>(text.size());
}

BOOL CWnd::IsIconic() const {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* object = Lookup(m_hWnd);
        return object && object->widget && object->widget->isMinimized() ? TRUE : FALSE;
    });
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = RECT{};
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->widget) {
            return;
        }
        QWidget* widget = object->widget;
        // A top-level window reports its frame, title bar included; a control reports its own area
        // in screen coordinates. With no window the rectangle stays all zeros, as set above.
        if (widget->isWindow()) {
            *lpRect = afx::ToRect(widget->frameGeometry());
        } else {
            *lpRect = afx::ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
        }
    });
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = RECT{};
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object != nullptr && object->widget) {
            *lpRect = RECT{0, 0, object->widget->width(), object->widget->height()};
        }
    });
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    if (lpPoint == nullptr) {
        return;
    }
    // With no window the point keeps its value, so a caller cannot tell from it whether the
    // conversion took place.
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object != nullptr && object->widget) {
            const QPoint p = object->widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
            *lpPoint = POINT{p.x(), p.y()};
        }
    });
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    // Both corners are converted as points. Right and bottom lie just outside the rectangle and
    // move by the same offset, so the size does not change.
    POINT topLeft{lpRect->left, lpRect->top};
    POINT bottomRight{lpRect->right, lpRect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    if (lpPoint == nullptr) {
        return;
    }
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object != nullptr && object->widget) {
            const QPoint p = object->widget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
            *lpPoint = POINT{p.x(), p.y()};
        }
    });
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    POINT topLeft{lpRect->left, lpRect->top};
    POINT bottomRight{lpRect->right, lpRect->bottom};
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    *lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->widget) {
            return;
        }
        QWidget* widget = object->widget;
        // A control is placed in its parent's coordinates and has no frame, so the numbers are
        // used as they come; negative sizes become 0.
        if (!widget->isWindow()) {
            widget->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
            return;
        }
        // The window rectangle includes the frame; the widget's geometry is the inside.
        const QRect frame = widget->frameGeometry();
        const QRect inside = widget->geometry();
        const int left = inside.left() - frame.left();
        const int top = inside.top() - frame.top();
        const int right = frame.right() - inside.right();
        const int bottom = frame.bottom() - inside.bottom();
        // With a frame of 3 pixels left, right and below and 27 on top, a call for 406 x 330 at
        // (100, 100) gives an inside of 400 x 300 placed at (103, 127). The inside is held at 1 x
        // 1 or more when the frame alone takes up the size asked for.
        const QSize size(std::max(1, nWidth - left - right), std::max(1, nHeight - top - bottom));
        // Comes before setGeometry, which the toolkit bounds by the window's minimum and maximum.
        // The dialog has a fixed size, so the old one would otherwise win.
        widget->setFixedSize(size);
        widget->setGeometry(QRect(QPoint(x + left, y + top), size));
    });
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect != nullptr) {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
    }
}

void CWnd::UpdateWindow() {
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object != nullptr && object->widget && object->widget->isVisible()) {
            // Paints what is invalid in the window, at once: the toolkit's pending update of
            // the top-level window covers exactly the invalid regions.
            QCoreApplication::sendPostedEvents(object->widget->window(), QEvent::UpdateRequest);
        }
    });
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL) {
    RunOnUi([&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->widget) {
            return;
        }
        if (lpRect != nullptr) {
            object->widget->update(afx::ToQRect(*lpRect));
        } else {
            object->widget->update();
        }
    });
}

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC) {
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* item = GetDlgItem(nID);
    // A missing control answers 0. For some messages that is also a real answer, such as the first
    // item for CB_GETCURSEL, so a caller that must tell them apart should use GetDlgItem.
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    CWnd* item = GetDlgItem(nIDButton);
    return item ? static_cast<UINT>(item->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse,
                        void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
    if (lpfnTimer != nullptr) {
        return 0; // timer callbacks are not supported; WM_TIMER is
    }
    return OnUi<UINT_PTR>(0, [&]() -> UINT_PTR {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->widget) {
            return 0;
        }
        // The reference makes an empty slot for a new id, filled just below. For an id already in
        // use the existing timer is restarted with the new interval, so a second SetTimer changes
        // the time and does not add a timer.
        QTimer*& timer = object->timers[nIDEvent];
        if (timer == nullptr) {
            timer = new QTimer(object->widget);
            // A coarse timer may fire up to 5 % early or late; a window timer keeps to
            // its milliseconds.
            timer->setTimerType(Qt::PreciseTimer);
            const HWND hwnd = m_hWnd;
            // The slot keeps the handle by value, as a WM_TIMER handler may kill the timer or
            // destroy the window. CallSafely stops exceptions here, before they reach the
            // toolkit's event loop.
            QObject::connect(timer, &QTimer::timeout, timer, [hwnd, nIDEvent] {
                afx::CallSafely([&] { afx::Send(hwnd, WM_TIMER, nIDEvent, 0); });
            });
            ++afx::LiveCounters().timers;
        }
        // The toolkit takes a signed interval. Without the limit, 0xFFFFFFFF would turn into -1.
        timer->start(static_cast<int>(std::min<UINT>(nElapse, 0x7FFFFFFF)));
        return nIDEvent != 0 ? nIDEvent : 1;
    });
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr) {
            return FALSE;
        }
        auto it = object->timers.find(nIDEvent);
        if (it == object->timers.end()) {
            return FALSE;
        }
        // Possibly inside this timer's own timeout: let the toolkit delete it later.
        it->second->stop();
        it->second->deleteLater();
        object->timers.erase(it);
        --afx::LiveCounters().timers;
        return TRUE;
    });
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    return OnUi<CMenu*>(nullptr, [&]() -> CMenu* {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr || !object->systemMenu) {
            return nullptr;
        }
        // As in Win32, reverting rebuilds the default entries and returns no menu. Otherwise the
        // pointer leads into the window's own object and is good until the window is destroyed.
        if (bRevert) {
            object->systemMenu->entries = afx::DefaultSystemMenu();
            return nullptr;
        }
        return &object->systemMenu->wrapper;
    });
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(
        ::SendMessage(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::DestroyWindow() {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* object = Lookup(m_hWnd);
        if (object == nullptr) {
            return FALSE;
        }
        // The loop and the nudge timer are local variables of DoModal, so the pointers are cleared
        // once they have been told to stop. DoModal still holds its BusyGuard, so
        // DestroyWindowTree merely hides the widget and leaves it to the event loop. When the loop
        // returns, DoModal finds the handle gone and does not touch the object.
        if (object->modalLoop != nullptr) {
            // Destroyed from inside its own modal loop: end the loop; the widget goes
            // once the loop has returned.
            object->modalLoop->exit(IDABORT);
            object->modalExitNudge->start();
            object->modalLoop = nullptr;
            object->modalExitNudge = nullptr;
        }
        afx::DestroyWindowTree(m_hWnd);
        return TRUE;
    });
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Default() needs the message being handled. A handler may send further messages to the same
    // window, which come through here again, so the outer message is saved and put back.
    const CurrentMessage saved = m_currentMsg;
    m_currentMsg = CurrentMessage{message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_currentMsg = saved;
    return result;
}

// Tries the window's own handlers. WM_COMMAND takes the way over OnCommand and OnCmdMsg, where id
// and code count, and its result is simply whether it was handled. Other messages go to the first
// matching map entry and return what that handler returns. With FALSE, WindowProc goes on to
// default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        result = handled;
    } else if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0)) {
        result = entry->pfn(this, wParam, lParam);
        handled = TRUE;
    }
    if (pResult != nullptr) {
        *pResult = result;
    }
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// For a handler that wants the standard processing as well: it passes on the message with the
// parameters it arrived with, past the message map, so the handler is not entered again.
LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return OnUi<LRESULT>(0,
                         [&] { return afx::DefaultProc(Lookup(m_hWnd), message, wParam, lParam); });
}

// ---------------------------------------------------------------------------------
// CDialog

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

// Creates the window, runs OnInitDialog, runs the modal loop, destroys the window and returns the
// result given to EndDialog. Called on another thread, it repeats itself on the user-interface
// thread. The result is -1 when the template is unknown, the user interface is not running, the
// dialog already has a window, or it went away without EndDialog.
INT_PTR CDialog::DoModal() {
    if (!afx::OnUiThread()) {
        INT_PTR result = -1;
        RunOnUi([&] { result = DoModal(); });
        return result;
    }
    const DLGTEMPLATE_DESC* tmpl = AfxFindDialogTemplate(m_nIDTemplate);
    if (tmpl == nullptr || !afx::UiStarted() || m_hWnd != nullptr) {
        return -1;
    }
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // A program may name the dialog itself as its main window before running it, and a dialog
    // cannot be its own owner.
    if (owner == this) {
        owner = nullptr;
    }
    WindowObject* ownerObject = owner ? Lookup(owner->m_hWnd) : nullptr;
    if (afx::ModalStack().empty()) {
        AfxAllowCrossThreadCalls(); // a new dialog session: the last one's refusal ends
    }
    WindowObject* object = afx::CreateDialogWindow(this, *tmpl, ownerObject);
    const HWND hwnd = m_hWnd;
    // Set before OnInitDialog, which may already call EndDialog; resetting them later would lose
    // that result.
    m_nModalResult = -1;
    m_bEnded = false;
    afx::ModalStack().push_back(this);

    BOOL setFocus = TRUE;
    afx::CallSafely([&] { setFocus = OnInitDialog(); });
    // OnInitDialog may have destroyed the window, so the pointer from before must not be used. A
    // FALSE from it means that it has placed the focus itself.
    object = Lookup(hwnd);
    if (object != nullptr && setFocus) {
        afx::FocusFirstTabStop(object);
    }
    // A dialog that ended inside OnInitDialog is not shown and its loop does not run.
    if (object != nullptr && object->widget && !m_bEnded) {
        auto* widget = static_cast<QDialog*>(object->widget.data());
        if (std::function<void(CDialog&)> script = std::move(afx::NextModalScript())) {
            // A moved-from std::function is left in an unspecified state. Without this reset, a
            // dialog opened by the script might find the script again.
            afx::NextModalScript() = nullptr;
            // A zero timer, so the script starts from within the modal loop below. The widget is
            // its context, and the call is dropped if the widget is deleted first.
            QTimer::singleShot(0, widget, [this, hwnd, widget, script = std::move(script)] {
                // The script acts as a user, who sees the window first.
                QElapsedTimer waited;
                waited.start();
                // Passes events on for about 5 ms at a time until the window is on screen. After
                // ten seconds the script runs regardless, so a display that does not expose the
                // window cannot hold up a run for good.
                while (widget->windowHandle() == nullptr || !widget->windowHandle()->isExposed()) {
                    if (waited.elapsed() > 10000 || !Lookup(hwnd)) {
                        break;
                    }
                    QCoreApplication::processEvents(
                        QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
                }
                afx::CallSafely([&] { script(*this); });
                // Whatever the script left open is closed the way a user would.
                if (m_bInModalLoop && !m_bEnded) {
                    if (WindowObject* o = Lookup(hwnd); o && o->widget) {
                        static_cast<QDialog*>(o->widget.data())->reject();
                    }
                }
                // The cancel request above goes through OnCancel, which an override may refuse.
                // EndDialog asks nobody, so the loop does end.
                if (m_bInModalLoop && !m_bEnded) {
                    EndDialog(IDABORT);
                }
            });
        }
        // The layer runs the modal loop itself, so only EndDialog (or the window's
        // destruction) ends it, whatever the toolkit does with the window meanwhile.
        QEventLoop loop;
        // Once the dialog has ended, this repeats the exit request until the loop has
        // seen it: a nested processEvents (a test's click, a menu) can take the wake-up
        // that QEventLoop::exit sends and leave the loop waiting for some later event.
        QTimer exitNudge;
        exitNudge.setInterval(2);
        QObject::connect(&exitNudge, &QTimer::timeout, &loop, [&loop] { loop.exit(); });
        // From here EndDialog and DestroyWindow can reach the loop through the window object. The
        // pointers lead to local variables and are cleared below before those go out of scope.
        m_bInModalLoop = true;
        object->inModalLoop = true;
        object->modalLoop = &loop;
        object->modalExitNudge = &exitNudge;
        // Has to be set before show(): a change of modality on a visible window takes effect when
        // it is next shown.
        widget->setWindowModality(Qt::ApplicationModal);
        widget->show();
        // Showing the window can run handlers that end the dialog, and an exit() before exec() has
        // no effect on the loop, so the flag is checked once more.
        if (!m_bEnded) {
            afx::BusyGuard busy(widget);
            loop.exec(QEventLoop::DialogExec);
        }
        m_bInModalLoop = false;
        if (WindowObject* still = Lookup(hwnd)) {
            still->inModalLoop = false;
            still->modalLoop = nullptr;
            still->modalExitNudge = nullptr;
            if (still->widget) {
                still->widget->hide();
            }
        }
    }
    auto& stack = afx::ModalStack();
    // Removes this dialog by value and not just the top entry, so the stack stays right if the
    // dialog is not the last one on it.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());

    // A DestroyWindow that gives FALSE with its window still there keeps it on purpose
    // (another thread may still call through its controls) and destroys it later itself.
    BOOL destroyed = TRUE;
    afx::CallSafely([&] { destroyed = DestroyWindow(); });
    // An override may return TRUE without having destroyed the window; the base version then does
    // it. An override that throws leaves destroyed at TRUE and ends up here too.
    if (m_hWnd != nullptr && destroyed) {
        CWnd::DestroyWindow();
    }
    return m_nModalResult;
}

// Fills the controls from the members. TRUE lets DoModal put the focus on the first tab stop; an
// override that sets the focus itself returns FALSE.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// Records the result and asks the loop to stop, but destroys nothing: the calling handler runs on
// with its window intact, and DoModal cleans up once the loop has returned. Before the loop has
// started modalLoop is null, and m_bEnded alone keeps DoModal from entering it. When called twice,
// the later result counts.
void CDialog::EndDialog(int nResult) {
    RunOnUi([&] {
        m_nModalResult = nResult;
        m_bEnded = true;
        WindowObject* object = Lookup(m_hWnd);
        if (object != nullptr && object->modalLoop != nullptr) {
            object->modalLoop->exit(nResult);
            object->modalExitNudge->start();
        }
    });
}

// One DoDataExchange serves both directions, told apart by m_bSaveAndValidate: TRUE moves data
// from the controls to the members, FALSE from the members to the controls.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange exchange;
    exchange.m_bSaveAndValidate = bSaveAndValidate;
    exchange.m_pDlgWnd = this;
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// ---------------------------------------------------------------------------------
// CButton, CComboBox

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

CButton::CButton() = default;

CButton::~CButton() = default;

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return OnUi<BOOL>(FALSE, [&] {
        WindowObject* parent = pParentWnd ? Lookup(pParentWnd->m_hWnd) : nullptr;
        // Refuses a button that already has a window and a parent that has none.
        if (m_hWnd != nullptr || parent == nullptr || !parent->widget) {
            return FALSE;
        }
        const DWORD type = dwStyle & BS_TYPEMASK;
        const afx::Kind kind = (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)
                                   ? afx::Kind::CheckBox
                                   : afx::Kind::PushButton;
        // No owned CWnd is passed, as this button belongs to the caller. If the parent is
        // destroyed first, DestroyWindowTree clears m_hWnd and the button object can be created
        // anew. Unlike a template's position, rect is in the parent's pixels and not in dialog
        // units.
        WindowObject* object =
            afx::RegisterWindow(kind, pParentWnd->m_hWnd, static_cast<int>(nID), this, nullptr);
        object->style = dwStyle;
        object->text = lpszCaption ? lpszCaption : "";
        QWidget* widget = afx::CreateButtonWidget(object, parent->widget, dwStyle);
        widget->setGeometry(afx::ToQRect(rect));
        afx::ApplyCommonState(widget, dwStyle);
        object->widget = widget;
        return TRUE;
    });
}

int CButton::GetCheck() const {
    return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0));
}

void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(
        SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CButton::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Receives the WM_DRAWITEM its parent reflected and calls the virtual DrawItem, which draws
// nothing in this class. TRUE tells DefaultProc that the button took care of it.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) {
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult != nullptr) {
        *pResult = TRUE;
    }
    return TRUE;
}

int CComboBox::AddString(LPCSTR lpszString) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                                        reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
}

int CComboBox::SetCurSel(int nSelect) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
}

int CComboBox::GetCount() const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0));
}

// Asks for the length first and then for the text. An item "Tile" reports 4, gets a buffer of 5
// for the terminator, and is cut back to the 4 bytes copied. rString is cleared at the start, so a
// bad index leaves it empty.
void CComboBox::GetLBText(int nIndex, std::string& rString) const {
    rString.clear();
    const LRESULT length = ::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0);
    if (length < 0) {
        return;
    }
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT got = ::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex),
                                      reinterpret_cast<LPARAM>(buffer.data()));
    if (got >= 0) {
        buffer.resize(static_cast<std::size_t>(got));
        rString = std::move(buffer);
    }
}

void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT, 0, 0);
}

// ---------------------------------------------------------------------------------
// Application

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName) {
    // The program's one application object announces itself by being constructed, which has to
    // happen before AfxWinMain asks for it. With several, the latest counts; the destructor clears
    // the entry if it is still its own.
    CurrentApp() = this;
}

CWinApp::~CWinApp() {
    if (CurrentApp() == this) {
        CurrentApp() = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    // Dialog-based programs end inside InitInstance; one that returns TRUE runs here until
    // its main window is gone.
    while (m_pMainWnd != nullptr && IsWindow(m_pMainWnd->m_hWnd)) {
        // Sleeps until something happens, handles it, and then the condition looks again whether
        // the main window still exists.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return 0;
}

CWinApp* AfxGetApp() {
    return CurrentApp();
}

// Without a main window set by the program, the outermost modal dialog stands in for it. DoModal
// uses this to find an owner for a dialog that was given no parent.
CWnd* AfxGetMainWnd() {
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd != nullptr) {
        return app->m_pMainWnd;
    }
    return afx::OutermostModal();
}

// Runs the program from start to exit status. A FALSE from InitInstance is the normal end of a
// dialog-based program and not an error: Run is skipped, a main window still named is destroyed,
// and ExitInstance gives the status. The status is 1 when the user interface does not start or no
// application object exists.
int AfxWinMain(int argc, char** argv) {
    if (!afx::StartUi(argc, argv)) {
        return 1;
    }
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    int exitCode = 0;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd != nullptr) {
            app->m_pMainWnd->DestroyWindow();
        }
        exitCode = app->ExitInstance();
    } else {
        exitCode = app->Run();
    }
    afx::StopUi();
    return exitCode;
}

// ---------------------------------------------------------------------------------
// Win32 functions

BOOL IsWindow(HWND hWnd) {
    return Lookup(hWnd) != nullptr ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return OnUi<LRESULT>(0, [&] { return afx::Send(hWnd, message, wParam, lParam); });
}

LONG GetWindowLong(HWND hWnd, int nIndex) {
    // The id is read under the registry lock, so this case needs no trip to the user-interface
    // thread.
    if (nIndex == GWL_ID) {
        return afx::LookupId(hWnd);
    }
    return OnUi<LONG>(0, [&] {
        WindowObject* object = Lookup(hWnd);
        if (object == nullptr) {
            return LONG{0};
        }
        DWORD value = 0;
        if (nIndex == GWL_STYLE) {
            value = object->style;
            if (object->widget) {
                // Visibility is taken from the widget, since code such as DoModal hides widgets
                // without touching the stored style. An index other than the three handled here
                // gives 0.
                value = object->widget->isHidden() ? (value & ~WS_VISIBLE) : (value | WS_VISIBLE);
            }
        } else if (nIndex == GWL_EXSTYLE) {
            value = object->exStyle;
        }
        return static_cast<LONG>(value);
    });
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CYMENU:
        // The dialog layout adds this to make room for the caption: 19 pixels beside a
        // classic dialog frame of 24 (an 18-pixel caption, 3-pixel edges). A window
        // manager's taller frame is added too, so the layout keeps its room below the
        // picture on any desktop (with no frame, as offscreen or under a bare X server: 19).
        return OnUi(afx::ScaleForDpi(19), [] {
            int extra = 0;
            CWnd* main = AfxGetMainWnd();
            WindowObject* object = main ? Lookup(main->m_hWnd) : nullptr;
            if (object != nullptr && object->widget && object->widget->isVisible()) {
                QWidget* widget = object->widget;
                const int frame = widget->frameGeometry().height() - widget->height();
                // At 96 dpi, a window manager's frame that adds 37 pixels to the height is 13 more
                // than the 24 allowed for, and the result is 19 + 13 = 32. A frame of 24 or less
                // adds nothing.
                extra = std::max(0, frame - afx::ScaleForDpi(24));
            }
            return afx::ScaleForDpi(19) + extra;
        });
    case SM_CYCAPTION:
        return afx::ScaleForDpi(18);
    case SM_CXICON:
    case SM_CYICON:
        return afx::ScaleForDpi(32);
    case SM_CXSCREEN:
    case SM_CYSCREEN:
        return OnUi(0, [&] {
            // Before the user interface has started, or without a screen, the size is reported as
            // 0, so a caller that divides by it or centres with it must expect that.
            QScreen* screen = afx::UiStarted() ? QGuiApplication::primaryScreen() : nullptr;
            if (screen == nullptr) {
                return 0;
            }
            return nIndex == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
        });
    default:
        return 0;
    }
}
