// Dialogs: the window and controls made from a template, the modal loop the layer runs
// itself, the context menu that stands in for the system menu, and CMenu and CDialog.

#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Wayland.h"
#include "platform/window/detail/Widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace afx {
namespace {

std::vector<CDialog*>& ModalStack() {
    static std::vector<CDialog*> stack;
    return stack;
}

ModalLoopHook& TheModalLoopHook() {
    static ModalLoopHook hook = nullptr;
    return hook;
}

MenuPopupHook& PopupHook() {
    static MenuPopupHook hook;
    return hook;
}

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
    return QPoint(area.x() + std::max(0, (area.width() - size.width()) / 2),
                  area.y() + std::max(0, (area.height() - size.height()) / 4));
}

Qt::WindowFlags DialogFlags(DWORD style) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

void CreateSystemMenu(WindowObject* object) {
    object->systemMenu = std::make_unique<MenuObject>();
    object->systemMenu->entries = DefaultSystemMenu();
    object->systemMenu->wrapper.m_hMenu = reinterpret_cast<HMENU>(object->systemMenu.get());
    Menus().insert(object->systemMenu.get());
}

QFont DialogFont(const DLGTEMPLATE_DESC& tmpl) {
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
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

WindowObject* CreateDialogWindow(CDialog* dialog, const DLGTEMPLATE_DESC& tmpl,
                                 WindowObject* owner) {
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
        if (child != nullptr && child->widget && (child->style & WS_TABSTOP) &&
            !child->widget->isHidden() && child->widget->isEnabledTo(dialog->widget)) {
            child->widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The toolkit's own popup of the menu's entries; the chosen id, or 0.
UINT_PTR PopupMenu(QWidget* owner, const std::vector<MenuEntry>& entries, QPoint globalPos) {
    QMenu menu(owner);
    FillPopupMenu(menu, entries);
    QPointer<QWidget> guard(owner);
    QAction* action = menu.exec(globalPos);
    if (action != nullptr && guard) {
        return static_cast<UINT_PTR>(action->data().toULongLong());
    }
    return 0;
}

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
    for (const MenuEntry& entry : entries) {
        if (entry.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(entry.text));
        action->setData(QVariant::fromValue<qulonglong>(entry.id));
        if (entry.checkable) {
            action->setCheckable(true);
            action->setChecked((entry.flags & MF_CHECKED) != 0);
        }
    }
}

std::unordered_set<MenuObject*>& Menus() {
    static std::unordered_set<MenuObject*> menus;
    return menus;
}

std::vector<MenuEntry> DefaultSystemMenu() {
    return {MenuEntry{MF_STRING, SC_CLOSE, "Close"}};
}

CDialog* InnermostModal() {
    return ModalStack().empty() ? nullptr : ModalStack().back();
}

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
    const std::vector<MenuEntry> entries = object->systemMenu->entries;
    const UINT_PTR chosen =
        PopupHook() ? PopupHook()(entries) : PopupMenu(object->widget, entries, globalPos);
    if (chosen != 0 && Lookup(hwnd) != nullptr) {
        const LPARAM where =
            byMouse ? MAKELPARAM(static_cast<WORD>(globalPos.x()), static_cast<WORD>(globalPos.y()))
                    : 0;
        CallSafely([&] { Send(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), where); });
    }
}

void DialogWidget::reject() {
    CallSafely([&] { SendCommand(m_hwnd, IDCANCEL); });
}

void DialogWidget::accept() {
    CallSafely([&] { SendCommand(m_hwnd, IDOK); });
}

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The window stays until the dialog itself ends: the close box is a request.
    event->ignore();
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
    if (wasMinimized == minimized) {
        return;
    }
    const LPARAM size = (static_cast<LPARAM>(height() & 0xFFFF) << 16) | (width() & 0xFFFF);
    CallSafely([&] { Send(m_hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED, size); });
}

void DialogWidget::paintEvent(QPaintEvent*) {
    WindowObject* object = Lookup(m_hwnd);
    if (object == nullptr) {
        return;
    }
    QPainter painter(this);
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

} // namespace afx

using afx::WindowObject;

// ---------------------------------------------------------------------------------
// CMenu

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return afx::OnUi<BOOL>(FALSE, [&] {
        auto* menu = reinterpret_cast<afx::MenuObject*>(m_hMenu);
        if (menu == nullptr || afx::Menus().count(menu) == 0) {
            return FALSE;
        }
        afx::MenuEntry entry;
        entry.flags = nFlags;
        if ((nFlags & MF_SEPARATOR) == 0) {
            entry.id = nIDNewItem;
            entry.text = lpszNewItem ? lpszNewItem : "";
            entry.checkable = (nFlags & MF_CHECKED) != 0;
        }
        menu->entries.push_back(std::move(entry));
        return TRUE;
    });
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return afx::OnUi<UINT>(static_cast<UINT>(-1), [&]() -> UINT {
        auto* menu = reinterpret_cast<afx::MenuObject*>(m_hMenu);
        if (menu == nullptr || afx::Menus().count(menu) == 0) {
            return static_cast<UINT>(-1);
        }
        for (afx::MenuEntry& entry : menu->entries) {
            if ((entry.flags & MF_SEPARATOR) == 0 && entry.id == nIDCheckItem) {
                const UINT previous = entry.flags & MF_CHECKED;
                entry.flags = (entry.flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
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
        INT_PTR result = -1;
        afx::RunOnUi([&] { result = DoModal(); });
        return result;
    }
    const DLGTEMPLATE_DESC* tmpl = afx::FindDialogTemplate(m_nIDTemplate);
    if (tmpl == nullptr || !afx::UiStarted() || m_hWnd != nullptr) {
        return -1;
    }
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (owner == this) {
        owner = nullptr;
    }
    WindowObject* ownerObject = owner ? afx::Lookup(owner->m_hWnd) : nullptr;
    if (afx::ModalStack().empty()) {
        afx::AllowCrossThreadCalls(); // a new dialog session: the last one's refusal ends
    }
    afx::CreateDialogWindow(this, *tmpl, ownerObject);
    const HWND hwnd = m_hWnd;
    m_nModalResult = -1;
    m_bEnded = false;
    afx::ModalStack().push_back(this);

    BOOL setFocus = TRUE;
    afx::CallSafely([&] { setFocus = OnInitDialog(); });
    WindowObject* object = afx::Lookup(hwnd);
    if (object != nullptr && setFocus) {
        afx::FocusFirstTabStop(object);
    }
    if (object != nullptr && object->widget && !m_bEnded) {
        RunModalLoop();
    }
    auto& stack = afx::ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());

    // A DestroyWindow that gives FALSE with its window still there keeps it on purpose
    // (another thread may still call through its controls) and destroys it later itself.
    BOOL destroyed = TRUE;
    afx::CallSafely([&] { destroyed = DestroyWindow(); });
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
    m_bInModalLoop = true;
    object.inModalLoop = true;
    object.modalLoop = &loop;
    object.modalExitNudge = &exitNudge;
    widget->setWindowModality(Qt::ApplicationModal);
    widget->show();
    if (!m_bEnded) {
        afx::BusyGuard busy(widget);
        loop.exec(QEventLoop::DialogExec);
    }
    m_bInModalLoop = false;
    if (WindowObject* still = afx::Lookup(hwnd)) {
        still->inModalLoop = false;
        still->modalLoop = nullptr;
        still->modalExitNudge = nullptr;
        if (still->widget) {
            still->widget->hide();
        }
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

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
