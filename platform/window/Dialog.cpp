// Dialogs: the window and controls made from a template, the modal loop the layer runs
// itself, the context menu that stands in for the system menu, and CMenu and CDialog.

#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Wayland.h"
#include "platform/window/detail/Widgets.h"

#include <QActionGroup>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <unordered_map>

namespace afx {
namespace {

// Builds dialogs from templates, runs them modally and turns toolkit events into window messages.
// CDialog::DoModal creates the window and its controls, pushes the dialog on the modal stack,
// calls OnInitDialog, and lets RunModalLoop spin a local event loop until EndDialog exits it.
// DialogWidget passes closing, resizing by minimise, painting and menu requests on to the dialog
// by its handle. Menus are lists of entries whose addresses serve as handles and are checked
// against Menus(); a new popup waits in UnattachedPopups until AppendMenu moves it into the menu
// that then owns it.
std::vector<CDialog*>& ModalStack() {
    static auto* const stack = new std::vector<CDialog*>; // never destroyed, as the registry
    return *stack;
}

// Null unless SetModalLoopHook sets it; RunModalLoop calls it just before it shows the dialog.
ModalLoopHook& TheModalLoopHook() {
    static ModalLoopHook hook = nullptr;
    return hook;
}

// When set, OpenSystemMenu takes the chosen id from this function and shows no menu.
MenuPopupHook& PopupHook() {
    static MenuPopupHook hook;
    return hook;
}

QPoint InitialDialogPosition(QWidget* owner, QSize size) {
    if (owner != nullptr && owner->isVisible()) {
        const QRect frame = owner->frameGeometry();
        // An owner centred at (500, 400) puts a 300 by 200 dialog at (350, 300).
        return frame.center() - QPoint(size.width() / 2, size.height() / 2);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return QPoint(0, 0);
    }
    // Centred across, a little above the middle: a board build makes the dialog grow
    // downwards from its top-left corner, which stays where it is.
    const QRect area = screen->availableGeometry();
    // On a 1920 by 1080 area a 600 by 480 dialog lands at x 660 and y 150. The max keeps the
    // top-left corner inside the area when the dialog is larger than the screen.
    return QPoint(area.x() + std::max(0, (area.width() - size.width()) / 2),
                  area.y() + std::max(0, (area.height() - size.height()) / 4));
}

Qt::WindowFlags DialogFlags(DWORD style) {
    // CustomizeWindowHint switches off the toolkit's default decorations, so a dialog without
    // WS_SYSMENU asks for a title but no close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

// The window object owns this menu; Menus() just records its address so that LiveMenu accepts the
// handle. As it is not in UnattachedPopups, DestroyMenu on that handle frees nothing.
void CreateSystemMenu(WindowObject* object) {
    object->systemMenu = std::make_unique<MenuObject>();
    object->systemMenu->entries = DefaultSystemMenu();
    object->systemMenu->wrapper.m_hMenu = reinterpret_cast<HMENU>(object->systemMenu.get());
    Menus().insert(object->systemMenu.get());
}

QFont DialogFont(const DLGTEMPLATE_DESC& tmpl) {
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    // A template without a positive point size gets 8 points. For the weight below, 700 gives bold
    // and 400 does not.
    font.setPointSize(tmpl.nPointSize > 0 ? tmpl.nPointSize : 8);
    font.setBold(tmpl.nWeight >= 600);
    font.setItalic(tmpl.bItalic != FALSE);
    return font;
}

// The Menu key and Shift+F10 open the context menu below the focused control.
void AddMenuShortcuts(QWidget* widget, HWND hwnd) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, widget);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, widget, [hwnd] {
            // The shortcut holds the handle and looks the window up when pressed, since the object
            // may be gone by then.
            WindowObject* o = Lookup(hwnd);
            if (o == nullptr || !o->widget) {
                return;
            }
            QWidget* focus = o->widget->focusWidget();
            // With nothing focused the menu opens at the dialog's own lower left corner. The final
            // false marks a keyboard request, so the command carries no mouse position.
            QWidget* anchor = focus ? focus : o->widget.data();
            OpenSystemMenu(hwnd, anchor->mapToGlobal(QPoint(0, anchor->height())), false);
        });
    }
}

WindowObject* CreateDialogWindow(CDialog* dialog, const DLGTEMPLATE_DESC& tmpl,
                                 WindowObject* owner) {
    // The null last argument leaves ownership of the CDialog with its creator. The window is
    // registered without a parent even if it has an owner, which serves as the Qt parent and for
    // the starting position.
    WindowObject* object = RegisterWindow(Kind::Dialog, nullptr, 0, dialog, nullptr);
    object->style = tmpl.style;
    object->exStyle = tmpl.exStyle;
    object->text = tmpl.pszCaption ? tmpl.pszCaption : "";
    object->dialog = dialog;
    const HWND hwnd = ToHwnd(object);
    if (tmpl.style & WS_SYSMENU) {
        CreateSystemMenu(object);
    }
    QWidget* ownerWidget = owner ? owner->widget.data() : nullptr;
    auto* widget = new DialogWidget(hwnd, ownerWidget, DialogFlags(tmpl.style));
    widget->setWindowTitle(QString::fromStdString(object->text));
    widget->setFont(DialogFont(tmpl));
    const QSize client(DialogUnitsToPixelsX(tmpl.cx), DialogUnitsToPixelsY(tmpl.cy));
    widget->setFixedSize(client);
    widget->move(InitialDialogPosition(ownerWidget, client));
    KeepFixedSizeOnWayland(widget);
    // Must be set before the controls are made: CreateTemplateControl reads it as the parent of
    // their widgets.
    object->widget = widget;
    if (object->systemMenu) {
        AddMenuShortcuts(widget, hwnd);
    }
    for (const DLGITEMTEMPLATE_DESC& item : tmpl.items) {
        CreateTemplateControl(object, item);
    }
    return object;
}

void FocusFirstTabStop(WindowObject* dialog) {
    for (std::uintptr_t handle : ChildrenOf(*dialog)) {
        WindowObject* child = Lookup(reinterpret_cast<HWND>(handle));
        // Tests isHidden rather than isVisible because this normally runs before the dialog is
        // shown, when no child counts as visible yet. isEnabledTo likewise looks no higher than
        // the dialog itself.
        if (child != nullptr && child->widget && (child->style & WS_TABSTOP) &&
            !child->widget->isHidden() && child->widget->isEnabledTo(dialog->widget)) {
            child->widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The entries as the toolkit's menu items: popups as submenus, the radio items of a menu
// as one exclusive group, disabled items greyed.
void AddMenuEntries(QMenu& menu, const std::vector<MenuEntry>& entries) {
    // Made at the first radio item and shared by the rest of this menu; a submenu makes its own in
    // the recursive call.
    QActionGroup* radios = nullptr;
    for (const MenuEntry& entry : entries) {
        if (entry.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        // "Text\tCtrl+O": the key shows beside the text (Input.cpp makes it work).
        const QStringList text = QString::fromStdString(entry.text).split(QLatin1Char('\t'));
        QAction* action = nullptr;
        if (entry.popup) {
            QMenu* sub = menu.addMenu(text.front());
            AddMenuEntries(*sub, entry.popup->entries);
            action = sub->menuAction();
        } else {
            action = menu.addAction(text.front());
            // PopupMenu reads the id back from here. A submenu's action carries no id.
            action->setData(QVariant::fromValue<qulonglong>(entry.id));
            if (text.size() > 1) {
                action->setShortcut(QKeySequence(text.back()));
                action->setShortcutVisibleInContextMenu(true);
            }
        }
        // Radio items and items that have been checked before stay checkable while unchecked, so
        // the mark's state remains visible to the toolkit.
        if (entry.radio || entry.checkable || (entry.flags & MF_CHECKED)) {
            action->setCheckable(true);
            action->setChecked((entry.flags & MF_CHECKED) != 0);
        }
        if (entry.radio) {
            if (radios == nullptr) {
                radios = new QActionGroup(&menu);
                radios->setExclusive(true);
            }
            radios->addAction(action);
        }
        action->setEnabled((entry.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    }
}

// The toolkit's own popup of the menu's entries; the chosen id, or 0.
UINT_PTR PopupMenu(QWidget* owner, const std::vector<MenuEntry>& entries, QPoint globalPos) {
    // Returns 0 when the menu is dismissed, so an item whose id is 0 cannot be told from no
    // choice.
    QMenu menu(owner);
    FillPopupMenu(menu, entries);
    // exec runs an event loop in which the owner can be destroyed; the choice is then dropped.
    QPointer<QWidget> guard(owner);
    QAction* action = menu.exec(globalPos);
    if (action != nullptr && guard) {
        return static_cast<UINT_PTR>(action->data().toULongLong());
    }
    return 0;
}

// Popup menus made by CreatePopupMenu that no menu holds yet.
std::unordered_map<MenuObject*, std::shared_ptr<MenuObject>>& UnattachedPopups() {
    // Holds the sole owning pointer of a popup until it is attached. The raw address is the key,
    // so a handle can be looked up without being dereferenced.
    static std::unordered_map<MenuObject*, std::shared_ptr<MenuObject>> popups;
    return popups;
}

// A menu handle is the object's address. It is tested for membership before use, so a handle to a
// forgotten menu gives null instead of a read through a dead pointer.
MenuObject* LiveMenu(HMENU hMenu) {
    auto* menu = reinterpret_cast<MenuObject*>(hMenu);
    return menu != nullptr && Menus().count(menu) != 0 ? menu : nullptr;
}

// The menu, itself or one of its popups, that holds the command item `id`.
MenuObject* MenuHolding(MenuObject& menu, UINT_PTR id) {
    // Searches depth first and stops at the first match. A popup entry is entered but its own id
    // is not compared, and separators are passed over.
    for (MenuEntry& entry : menu.entries) {
        if (entry.popup) {
            if (MenuObject* inner = MenuHolding(*entry.popup, id)) {
                return inner;
            }
        } else if ((entry.flags & MF_SEPARATOR) == 0 && entry.id == id) {
            return &menu;
        }
    }
    return nullptr;
}

// Sends the command as if the button had been clicked. If the dialog has no control with this id,
// the command still goes out with a null handle, so Escape reaches OnCancel in a dialog without a
// Cancel button.
void SendCommand(HWND dialog, int id) {
    HWND button = nullptr;
    if (CWnd* wnd = LookupChildWnd(dialog, id)) {
        button = wnd->m_hWnd;
    }
    Send(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
         reinterpret_cast<LPARAM>(button));
}

} // namespace

void FillPopupMenu(QMenu& menu, const std::vector<MenuEntry>& entries) {
    AddMenuEntries(menu, entries);
}

// The live menus by address. CreateSystemMenu and CreatePopupMenu add to it and ForgetMenu
// removes.
std::unordered_set<MenuObject*>& Menus() {
    static auto* const menus =
        new std::unordered_set<MenuObject*>; // never destroyed, as the registry
    return *menus;
}

// Takes a menu and its nested popups out of the set without freeing them. It has to run while they
// still exist, because it walks their entries, and afterwards LiveMenu refuses their handles.
void ForgetMenu(MenuObject& menu) {
    Menus().erase(&menu);
    for (MenuEntry& entry : menu.entries) {
        if (entry.popup) {
            ForgetMenu(*entry.popup);
        }
    }
}

std::vector<MenuEntry> DefaultSystemMenu() {
    MenuEntry close;
    close.id = SC_CLOSE;
    close.text = "Close";
    return {close};
}

// The dialog whose DoModal was entered last, or null when none is running.
CDialog* InnermostModal() {
    return ModalStack().empty() ? nullptr : ModalStack().back();
}

// The first dialog of the session. AfxGetMainWnd falls back on it when the application has set no
// main window.
CDialog* OutermostModal() {
    return ModalStack().empty() ? nullptr : ModalStack().front();
}

void SetModalLoopHook(ModalLoopHook hook) {
    TheModalLoopHook() = hook;
}

void SetMenuPopupHook(MenuPopupHook hook) {
    PopupHook() = std::move(hook);
}

void OpenSystemMenu(HWND hwnd, QPoint globalPos, bool byMouse) {
    WindowObject* object = Lookup(hwnd);
    if (object == nullptr || !object->systemMenu || !object->widget) {
        return;
    }
    // Works on a copy, because events handled while the menu is open can change the menu or
    // destroy its window.
    const std::vector<MenuEntry> entries = object->systemMenu->entries;
    const UINT_PTR chosen =
        PopupHook() ? PopupHook()(entries) : PopupMenu(object->widget, entries, globalPos);
    // The window may have gone while the menu was open, so the handle is checked again before
    // sending.
    if (chosen != 0 && Lookup(hwnd) != nullptr) {
        // The coordinates are packed as two 16-bit words. On a monitor left of the primary one an
        // x of -5 becomes 65531, which the receiver must read as a signed word.
        const LPARAM where =
            byMouse ? MAKELPARAM(static_cast<WORD>(globalPos.x()), static_cast<WORD>(globalPos.y()))
                    : 0;
        CallSafely([&] { Send(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), where); });
    }
}

// QDialog calls this for Escape. The base version is not called, so the window does not hide by
// itself and the handler of IDCANCEL decides whether the dialog ends.
void DialogWidget::reject() {
    CallSafely([&] { SendCommand(m_hwnd, IDCANCEL); });
}

void DialogWidget::accept() {
    CallSafely([&] { SendCommand(m_hwnd, IDOK); });
}

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The window stays until the dialog itself ends: the close box is a request.
    event->ignore();
    // The same command as the system menu's Close entry, so both take one path through the dialog.
    CallSafely([&] { Send(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void DialogWidget::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const bool wasMinimized =
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) != 0;
    const bool minimized = isMinimized();
    // State changes that leave the minimised state as it was, such as activation or full screen,
    // send no WM_SIZE.
    if (wasMinimized == minimized) {
        return;
    }
    // The height goes in the high word and the width in the low one: 400 by 300 gives 300 * 65536
    // + 400 = 19661200.
    const LPARAM size = (static_cast<LPARAM>(height() & 0xFFFF) << 16) | (width() & 0xFFFF);
    CallSafely([&] { Send(m_hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED, size); });
}

void DialogWidget::paintEvent(QPaintEvent*) {
    WindowObject* object = Lookup(m_hwnd);
    if (object == nullptr) {
        return;
    }
    PaintEventPainter painter(this);
    // Saved and put back afterwards, so a paint nested inside another leaves the outer one its
    // painter.
    PaintEventPainter* previous = object->paintPainter;
    object->paintPainter = &painter;
    CallSafely([&] { Send(object, WM_PAINT, 0, 0); });
    // The handler may destroy the window, so the object is looked up again instead of being used
    // through the old pointer. The painter is local and must not stay recorded after this returns.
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
    // The menu keys also come through here with a reason other than Mouse, and those requests send
    // no position.
    OpenSystemMenu(m_hwnd, event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
}

} // namespace afx

using afx::WindowObject;

// ---------------------------------------------------------------------------------
// CMenu

CMenu::~CMenu() {
    // Once AppendMenu has taken the popup, DestroyMenu no longer finds it among the unattached
    // ones and just clears this handle, so the attached popup lives on.
    if (m_hMenu != nullptr) {
        DestroyMenu();
    }
}

BOOL CMenu::CreatePopupMenu() {
    return afx::OnUi<BOOL>(FALSE, [&] {
        // An object that already holds a handle refuses, since overwriting it would lose the first
        // popup.
        if (m_hMenu != nullptr) {
            return FALSE;
        }
        auto popup = std::make_shared<afx::MenuObject>();
        afx::Menus().insert(popup.get());
        m_hMenu = reinterpret_cast<HMENU>(popup.get());
        // std::move is a mere cast here and the pointer moves inside emplace, so popup.get() still
        // yields the address whichever argument is evaluated first.
        afx::UnattachedPopups().emplace(popup.get(), std::move(popup));
        return TRUE;
    });
}

BOOL CMenu::DestroyMenu() {
    // Only a popup that no menu holds goes; a menu's own popups go with it.
    const BOOL destroyed = afx::OnUi<BOOL>(FALSE, [&] {
        auto& popups = afx::UnattachedPopups();
        const auto it = popups.find(reinterpret_cast<afx::MenuObject*>(m_hMenu));
        if (it == popups.end()) {
            return FALSE;
        }
        // Forgotten before the erase, which can free the object and its entries.
        afx::ForgetMenu(*it->second);
        popups.erase(it);
        return TRUE;
    });
    // The handle is cleared even when nothing was destroyed, so a FALSE result does not leave the
    // object attached.
    m_hMenu = nullptr;
    return destroyed;
}

// Gives up the handle without destroying anything: a popup stays in UnattachedPopups, ready to be
// passed to AppendMenu with MF_POPUP.
HMENU CMenu::Detach() {
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    return hMenu;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return afx::OnUi<BOOL>(FALSE, [&] {
        afx::MenuObject* menu = afx::LiveMenu(m_hMenu);
        if (menu == nullptr) {
            return FALSE;
        }
        afx::MenuEntry entry;
        entry.flags = nFlags;
        // With MF_POPUP the id argument carries the popup's handle instead of a command id.
        if (nFlags & MF_POPUP) {
            auto& popups = afx::UnattachedPopups();
            const auto it = popups.find(reinterpret_cast<afx::MenuObject*>(nIDNewItem));
            // A popup already held by a menu is no longer in the map, so it cannot be attached
            // twice. A menu cannot be appended to itself either.
            if (it == popups.end() || it->second.get() == menu) {
                return FALSE;
            }
            // The ownership moves into the entry first; erasing the map slot then frees nothing.
            entry.popup = std::move(it->second);
            popups.erase(it);
            entry.text = lpszNewItem ? lpszNewItem : "";
        } else if ((nFlags & MF_SEPARATOR) == 0) {
            entry.id = nIDNewItem;
            entry.text = lpszNewItem ? lpszNewItem : "";
            entry.checkable = (nFlags & MF_CHECKED) != 0;
        }
        menu->entries.push_back(std::move(entry));
        return TRUE;
    });
}

// Marks one item of a range and clears the others, by command id. With 100 to 103 and item 102,
// entries 100, 101 and 103 lose their mark and 102 gains it. The range is applied to the one menu
// that holds nIDItem, not to its submenus or parents.
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    return afx::OnUi<BOOL>(FALSE, [&] {
        afx::MenuObject* menu = afx::LiveMenu(m_hMenu);
        afx::MenuObject* holder =
            menu != nullptr && nFlags == MF_BYCOMMAND ? afx::MenuHolding(*menu, nIDItem) : nullptr;
        if (holder == nullptr) {
            return FALSE;
        }
        for (afx::MenuEntry& entry : holder->entries) {
            if (entry.popup || (entry.flags & MF_SEPARATOR) || entry.id < nIDFirst ||
                entry.id > nIDLast) {
                continue;
            }
            entry.radio = true;
            entry.flags =
                entry.id == nIDItem ? (entry.flags | MF_CHECKED) : (entry.flags & ~MF_CHECKED);
        }
        return TRUE;
    });
}

// Returns the item's earlier grey and disabled bits, or -1 cast to UINT if the item is not found.
// An nEnable with bits beyond those two, such as a request by position, is refused the same way.
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return afx::OnUi<UINT>(static_cast<UINT>(-1), [&] {
        afx::MenuObject* menu = afx::LiveMenu(m_hMenu);
        afx::MenuObject* holder = menu != nullptr && (nEnable & ~(MF_GRAYED | MF_DISABLED)) == 0
                                      ? afx::MenuHolding(*menu, nIDEnableItem)
                                      : nullptr;
        if (holder == nullptr) {
            return static_cast<UINT>(-1);
        }
        for (afx::MenuEntry& entry : holder->entries) {
            if (!entry.popup && (entry.flags & MF_SEPARATOR) == 0 && entry.id == nIDEnableItem) {
                const UINT previous = entry.flags & (MF_GRAYED | MF_DISABLED);
                // Both bits are cleared before the new ones go in, so an nEnable of 0 enables the
                // item.
                entry.flags = (entry.flags & ~(MF_GRAYED | MF_DISABLED)) | nEnable;
                return previous;
            }
        }
        return static_cast<UINT>(-1);
    });
}

// Sets or clears the check mark and returns the earlier MF_CHECKED bit, or -1 cast to UINT if no
// item has this id. The item is found by command id; other bits of nCheck are ignored.
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return afx::OnUi<UINT>(static_cast<UINT>(-1), [&]() -> UINT {
        afx::MenuObject* menu = afx::LiveMenu(m_hMenu);
        afx::MenuObject* holder = menu != nullptr ? afx::MenuHolding(*menu, nIDCheckItem) : nullptr;
        if (holder == nullptr) {
            return static_cast<UINT>(-1);
        }
        for (afx::MenuEntry& entry : holder->entries) {
            if (!entry.popup && (entry.flags & MF_SEPARATOR) == 0 && entry.id == nIDCheckItem) {
                const UINT previous = entry.flags & MF_CHECKED;
                entry.flags = (entry.flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
                // Stays set after the mark is removed, so AddMenuEntries keeps giving the toolkit
                // a checkable item.
                entry.checkable = true;
                return previous;
            }
        }
        return static_cast<UINT>(-1);
    });
}

// ---------------------------------------------------------------------------------
// CDialog

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
    if (!afx::OnUiThread()) {
        // The call runs again on the UI thread and this thread gets its result; -1 stands if it
        // did not run.
        INT_PTR result = -1;
        afx::RunOnUi([&] { result = DoModal(); });
        return result;
    }
    const DLGTEMPLATE_DESC* tmpl = afx::FindDialogTemplate(m_nIDTemplate);
    // A dialog already open, a missing template or a toolkit that is not started gives -1 before
    // anything is created.
    if (tmpl == nullptr || !afx::UiStarted() || m_hWnd != nullptr) {
        return -1;
    }
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // The application's main window may be this very dialog, which cannot own itself.
    if (owner == this) {
        owner = nullptr;
    }
    WindowObject* ownerObject = owner ? afx::Lookup(owner->m_hWnd) : nullptr;
    if (afx::ModalStack().empty()) {
        afx::AllowCrossThreadCalls(); // a new dialog session: the last one's refusal ends
    }
    afx::CreateDialogWindow(this, *tmpl, ownerObject);
    // Copied because m_hWnd may be cleared if OnInitDialog destroys the window; the lookup below
    // needs the original handle.
    const HWND hwnd = m_hWnd;
    // The result stays -1 if the window goes away without a call to EndDialog.
    m_nModalResult = -1;
    m_bEnded = false;
    // Pushed before OnInitDialog, so a dialog opened from there finds the stack filled and
    // AfxGetMainWnd can return this one.
    afx::ModalStack().push_back(this);

    // A FALSE from OnInitDialog means it has placed the focus itself.
    BOOL setFocus = TRUE;
    afx::CallSafely([&] { setFocus = OnInitDialog(); });
    WindowObject* object = afx::Lookup(hwnd);
    if (object != nullptr && setFocus) {
        afx::FocusFirstTabStop(object);
    }
    // When OnInitDialog has already called EndDialog, the loop is skipped and the dialog is not
    // shown by it.
    if (object != nullptr && object->widget && !m_bEnded) {
        RunModalLoop();
    }
    auto& stack = afx::ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());

    // A DestroyWindow that gives FALSE with its window still there keeps it on purpose
    // (another thread may still call through its controls) and destroys it later itself.
    BOOL destroyed = TRUE;
    afx::CallSafely([&] { destroyed = DestroyWindow(); });
    // Covers a DestroyWindow override that reports success, or does not get as far as its result,
    // yet leaves the window in place.
    if (m_hWnd != nullptr && destroyed) {
        CWnd::DestroyWindow();
    }
    return m_nModalResult;
}

void CDialog::RunModalLoop() {
    const HWND hwnd = m_hWnd;
    WindowObject& object = *afx::Lookup(hwnd);
    auto* widget = static_cast<QDialog*>(object.widget.data());
    if (afx::ModalLoopHook hook = afx::TheModalLoopHook()) {
        hook(*this);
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
    // Recorded before show, so an EndDialog called from a handler that runs during show already
    // finds the loop and the timer.
    m_bInModalLoop = true;
    object.inModalLoop = true;
    object.modalLoop = &loop;
    object.modalExitNudge = &exitNudge;
    // Qt applies a change of modality when the window is shown, so this has to come before show.
    widget->setWindowModality(Qt::ApplicationModal);
    widget->show();
    // Runs after show because the function needs the native window to exist. A dialog with an
    // owner is left as it is.
    if (widget->parentWidget() == nullptr) {
        afx::LetWindowManagerMinimize(widget);
    }
    // The hook or a handler during show may have ended the dialog. An exit requested before exec
    // is not remembered by the loop, and one from the hook has not started the timer either, so
    // exec could wait without end.
    if (!m_bEnded) {
        afx::BusyGuard busy(widget);
        loop.exec(QEventLoop::DialogExec);
    }
    m_bInModalLoop = false;
    // The window may have been destroyed inside the loop, which would leave the reference above
    // dangling. The pointers are cleared because the loop and the timer are locals of this
    // function.
    if (WindowObject* still = afx::Lookup(hwnd)) {
        still->inModalLoop = false;
        still->modalLoop = nullptr;
        still->modalExitNudge = nullptr;
        if (still->widget) {
            still->widget->hide();
        }
    }
}

// Calls the data exchange towards the controls, then lets DoModal focus the first tab stop.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// Records the result and asks the loop to stop; it destroys nothing, as DoModal does that after
// the loop returns. Called before the loop exists, it leaves the flag that DoModal and
// RunModalLoop check.
void CDialog::EndDialog(int nResult) {
    afx::RunOnUi([&] {
        m_nModalResult = nResult;
        m_bEnded = true;
        WindowObject* object = afx::Lookup(m_hWnd);
        if (object != nullptr && object->modalLoop != nullptr) {
            object->modalLoop->exit(nResult);
            object->modalExitNudge->start();
        }
    });
}

// Runs DoDataExchange in one direction: TRUE reads the controls into the members, FALSE writes the
// members to the controls.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange exchange;
    exchange.m_bSaveAndValidate = bSaveAndValidate;
    exchange.m_pDlgWnd = this;
    DoDataExchange(&exchange);
    return TRUE;
}

// Stores the controls' values before ending, so they are in the members when DoModal returns IDOK.
void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

// Ends without an UpdateData, so what was typed or chosen does not reach the members this way.
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Exchanges nothing by default; a derived dialog lists its controls and members in its own
// version.
void CDialog::DoDataExchange(CDataExchange*) {}
