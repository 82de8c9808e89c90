// The registry behind HWND and the lifetime of windows: creating a window's entry,
// looking handles up (some lookups from any thread), destroying a window with its
// children, and deferring the deletion of a widget that is still busy.

#include "platform/window/detail/Internal.h"

#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace afx {
namespace {

// The registry. Its structure and the fields other threads read (wnd, parent, children,
// id) change under the lock, on the user-interface thread only; everything else in a
// WindowObject is touched on that thread alone. Like every table of the layer it lives as
// long as the process and is never destroyed, so a window destroyed during exit (a CWnd
// that is a static, the toolkit's exit) still finds it whole.
std::mutex& RegistryMutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

std::unordered_map<std::uintptr_t, std::unique_ptr<WindowObject>>& Registry() {
    static auto* const windows =
        new std::unordered_map<std::uintptr_t, std::unique_ptr<WindowObject>>;
    return *windows;
}

WindowObject* FindLocked(HWND hWnd) {
    auto it = Registry().find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it == Registry().end() ? nullptr : it->second.get();
}

// Widgets that are inside a notification they sent, or running a modal loop.
std::vector<QPointer<QWidget>>& BusyWidgets() {
    static auto* const busy = new std::vector<QPointer<QWidget>>;
    return *busy;
}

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

void StopTimers(WindowObject& object) {
    for (auto& [id, timer] : object.timers) {
        timer->stop();
        timer->deleteLater();
        --LiveCounters().timers;
    }
    object.timers.clear();
}

// Takes the window out of the registry and its parent's children; the entry is handed
// back so that its CWnd (if the layer's own) can go last.
std::unique_ptr<WindowObject> Unregister(WindowObject& object) {
    std::lock_guard lock(RegistryMutex());
    if (WindowObject* parent = FindLocked(reinterpret_cast<HWND>(object.parent))) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object.handle),
                       siblings.end());
    }
    auto it = Registry().find(object.handle);
    std::unique_ptr<WindowObject> owned = std::move(it->second);
    Registry().erase(it);
    return owned;
}

void DeleteWidget(const QPointer<QWidget>& widget) {
    if (!widget) {
        return;
    }
    if (IsBusy(widget)) {
        widget->hide();
        widget->deleteLater();
    } else {
        delete widget.data();
    }
}

} // namespace

BusyGuard::BusyGuard(QWidget* widget) : m_widget(widget) {
    BusyWidgets().push_back(widget);
}

BusyGuard::~BusyGuard() {
    auto& busy = BusyWidgets();
    auto it = std::find(busy.rbegin(), busy.rend(), m_widget);
    if (it != busy.rend()) {
        busy.erase(std::next(it).base());
    }
}

HWND ToHwnd(const WindowObject* object) {
    return object ? reinterpret_cast<HWND>(object->handle) : nullptr;
}

WindowObject* Lookup(HWND hWnd) {
    if (hWnd == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(RegistryMutex());
    return FindLocked(hWnd);
}

CWnd* LookupWnd(HWND hWnd) {
    std::lock_guard lock(RegistryMutex());
    WindowObject* object = FindLocked(hWnd);
    return object ? object->wnd : nullptr;
}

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

std::vector<std::uintptr_t> ChildrenOf(const WindowObject& object) {
    std::lock_guard lock(RegistryMutex());
    return object.children;
}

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

void DestroyWindowTree(HWND hWnd) {
    WindowObject* object = Lookup(hWnd);
    if (object == nullptr) {
        return;
    }
    for (std::uintptr_t child : ChildrenOf(*object)) {
        DestroyWindowTree(reinterpret_cast<HWND>(child));
    }
    StopTimers(*object);
    if (object->systemMenu) {
        ForgetMenu(*object->systemMenu);
    }
    if (object->wnd != nullptr) {
        object->wnd->m_hWnd = nullptr;
    }
    QPointer<QWidget> widget = object->widget;
    const bool button = IsButtonKind(object->kind);
    std::unique_ptr<WindowObject> owned = Unregister(*object);
    --LiveCounters().windows;
    if (button) {
        --LiveCounters().buttons;
    }
    DeleteWidget(widget);
    // The layer's own CWnd (template controls) goes last, its window already gone.
    owned.reset();
}

} // namespace afx

BOOL IsWindow(HWND hWnd) {
    return afx::Lookup(hWnd) != nullptr ? TRUE : FALSE;
}
