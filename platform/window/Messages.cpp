// Message routing: sending a message to a window's CWnd, a control's notification to its
// parent, message maps and OnCmdMsg, reflection of WM_DRAWITEM, and the default
// processing of the messages the layer knows (per window kind; the controls' part is in
// Controls.cpp).

#include "platform/kernel/Kernel.h"
#include "platform/window/detail/Internal.h"

#include <QIcon>

namespace afx {
namespace {

// Messages enter through Send, which hands them to the window's CWnd when it has one and to
// DefaultProc when it has none. WindowProc notes the message in m_currentMsg, tries the message
// maps through OnWndMsg and falls back to DefWindowProc, which ends in the same DefaultProc. There
// the handling common to window kinds comes before that of buttons and combo boxes. A control
// reaches its parent by NotifyParent, as a WM_COMMAND that OnCommand splits again and OnCmdMsg
// looks up. Closing a dialog takes that command road too, while another kind of window is
// destroyed with its children.
LRESULT CloseWindow(WindowObject& object) {
    const HWND hwnd = ToHwnd(&object);
    if (object.kind == Kind::Dialog) {
        // As the dialog manager does: the close request becomes IDCANCEL.
        HWND cancel = nullptr;
        if (CWnd* button = LookupChildWnd(hwnd, IDCANCEL)) {
            cancel = button->m_hWnd;
        }
        return Send(&object, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(cancel));
    }
    DestroyWindowTree(hwnd);
    return 0;
}

// WM_DRAWITEM goes back to the owner-drawn control that asked for it.
LRESULT ReflectDrawItem(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    if (item == nullptr) {
        return FALSE;
    }
    CWnd* child = LookupWnd(item->hwndItem);
    LRESULT result = FALSE;
    // What the child writes to result is not passed on; the return value only says whether a child
    // took the message. CWnd::OnChildNotify declines, so a control that does not override it gives
    // FALSE.
    if (child != nullptr && child->OnChildNotify(message, wParam, lParam, &result)) {
        return TRUE;
    }
    return FALSE;
}

// Returns the handle that was in the slot before. A wParam other than ICON_BIG means the small
// icon.
LRESULT SetIcon(WindowObject& object, WPARAM wParam, LPARAM lParam) {
    HICON icon = reinterpret_cast<HICON>(lParam);
    HICON& slot = wParam == ICON_BIG ? object.bigIcon : object.smallIcon;
    HICON previous = slot;
    slot = icon;
    if (object.widget) {
        // setWindowIcon replaces the whole icon, so it is put together from both slots; passing
        // only the new one would lose the other size.
        QIcon combined;
        for (HICON h : {object.bigIcon, object.smallIcon}) {
            if (const QIcon* q = LookupIcon(h)) {
                for (const QSize& size : q->availableSizes()) {
                    combined.addPixmap(q->pixmap(size));
                }
            }
        }
        object.widget->setWindowIcon(combined);
    }
    return reinterpret_cast<LRESULT>(previous);
}

// The messages every window kind knows. False when the message is not one of them.
bool WindowDefaultProc(WindowObject& object, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of its identity: 0xF063 & 0xFFF0 is
        // 0xF060, SC_CLOSE. Other system commands end here with result 0.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            result = Send(&object, WM_CLOSE, 0, 0);
        }
        return true;
    case WM_CLOSE:
        // A window that is not a dialog no longer exists after this call, so object must not be
        // used below.
        result = CloseWindow(object);
        return true;
    case WM_DRAWITEM:
        result = ReflectDrawItem(message, wParam, lParam);
        return true;
    case WM_SETICON:
        result = SetIcon(object, wParam, lParam);
        return true;
    default:
        return false;
    }
}

} // namespace

void ReportDroppedException() {
    OutputDebugStringA("window layer: a message handler threw; the exception was dropped\n");
}

LRESULT Send(WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam) {
    if (object == nullptr) {
        return 0;
    }
    if (object->wnd != nullptr) {
        return object->wnd->WindowProc(message, wParam, lParam);
    }
    return DefaultProc(object, message, wParam, lParam);
}

// The handle is looked up anew for each message, so one whose window is destroyed gives 0 instead
// of a stale pointer.
LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Send(Lookup(hWnd), message, wParam, lParam);
}

void NotifyParent(HWND control, UINT code) {
    WindowObject* object = Lookup(control);
    if (object == nullptr) {
        return;
    }
    WindowObject* parent = Lookup(reinterpret_cast<HWND>(object->parent));
    if (parent == nullptr) {
        return;
    }
    // The handler may destroy the very control that is notifying. While the guard stands,
    // DeleteWidget hides the widget and defers its deletion, so the toolkit code still on the
    // stack returns into a live object.
    BusyGuard guard(object->widget);
    // Built before sending, as object may be gone afterwards. Id 1001 (0x3E9) with code 1 gives
    // 0x000103E9.
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(object->id), static_cast<WORD>(code));
    CallSafely([&] { Send(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control)); });
}

LRESULT DefaultProc(WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam) {
    if (object == nullptr) {
        return 0;
    }
    LRESULT result = 0;
    // Messages taken here never reach the button and combo box procedures below.
    if (WindowDefaultProc(*object, message, wParam, lParam, result)) {
        return result;
    }
    if (IsButtonKind(object->kind)) {
        return ButtonDefaultProc(*object, message, wParam, lParam);
    }
    if (object->kind == Kind::ComboBox) {
        return ComboDefaultProc(*object, message, wParam, lParam);
    }
    return 0;
}

} // namespace afx

// ---------------------------------------------------------------------------------
// CCmdTarget

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The zero entry ends the table and the null base ends the chain; FindMessageEntry relies on
    // both to stop.
    static const AFX_MSGMAP_ENTRY entries[] = {AFX_MSGMAP_ENTRY{}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// Searches from the most derived map towards the base, so a derived class's entry wins over its
// base's, and within a table the first match wins. WM_COMMAND must also match in code and id
// range: an entry for 100 to 109 takes 105 but not 110. Other messages match by number alone.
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
    // The code is cut to 16 bits as in a WM_COMMAND, so -1 is looked up as 0xFFFF.
    const AFX_MSGMAP_ENTRY* entry =
        FindMessageEntry(WM_COMMAND, static_cast<UINT>(static_cast<WORD>(nCode)), nID);
    if (entry == nullptr) {
        return FALSE;
    }
    // With pHandlerInfo the caller only asks who would handle the command; the handler is
    // reported, not run.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pfn = entry->pfn;
        return TRUE;
    }
    entry->pfn(this, 0, 0);
    return TRUE;
}

// ---------------------------------------------------------------------------------
// CWnd: messages

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers may send further messages to the same window. Restoring the outer message
    // afterwards lets Default() in the outer handler still act on its own.
    const CurrentMessage saved = m_currentMsg;
    m_currentMsg = CurrentMessage{message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_currentMsg = saved;
    return result;
}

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

// Passes on the message as it arrived, whatever the handler has since done to its own parameters.
LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return afx::OnUi<LRESULT>(
        0, [&] { return afx::DefaultProc(afx::Lookup(m_hWnd), message, wParam, lParam); });
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (CWnd* item = GetDlgItem(nIDButton)) {
        item->SendMessage(BM_SETCHECK, nCheck, 0);
    }
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    CWnd* item = GetDlgItem(nIDButton);
    return item ? static_cast<UINT>(item->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return afx::OnUi<LRESULT>(0, [&] { return afx::Send(hWnd, message, wParam, lParam); });
}
