#pragma once
// The layer's own objects behind the handles, the user-interface thread's dispatcher and
// the helpers shared by the layer's .cpp files and its test support. Private: Qt types
// appear here and nowhere in the public headers.

#include "platform/window/Afx.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class QEventLoop;
class QFileDialog;
class QIODevice;
class QMessageBox;
class QTimer;
class QIcon;

class QMenu;

namespace afx {

// ---- User-interface thread and dispatcher (Dispatcher.cpp)

// Starts the toolkit on the calling thread if it is not running yet; that thread becomes
// the user-interface thread. False, with a line on standard error, when the hand-over of
// other threads' window operations cannot be set up.
bool StartUi(int& argc, char** argv);
// Around the toolkit's start (ToolkitMessages.cpp): a platform that cannot start ends the
// process with one line naming what failed and exit status 1; so does, at any time, a
// display connection that breaks. `program` names the lines.
void WatchToolkitStart(const char* program);
// On X11, lets the window manager minimise a top-level window whose title bar has no
// minimise button (Desktop.cpp). Call once it is shown.
void LetWindowManagerMinimize(QWidget* topLevel);
void ToolkitStarted();
// Keys that reach a dialog whatever control has the focus, and the screen reader's view of
// dialogs (Input.cpp); once, when the toolkit starts.
void InstallDialogInput();
// Ends the toolkit StartUi started (user-interface thread, every window gone): from then
// on calls from other threads are refused.
void StopUi();
bool UiStarted();
bool OnUiThread();

// Runs fn on the user-interface thread: at once when called there (or before the toolkit
// runs), otherwise queued, the caller waiting until it has run. False when the call was
// refused (AfxRefuseCrossThreadCalls) and fn did not run. An exception thrown by fn
// reaches the caller.
bool RunOnUi(const std::function<void()>& fn);

// Calls queued by other threads and not yet taken up by the user-interface thread.
int PendingCrossThreadCalls();
// True from AfxRefuseCrossThreadCalls until the refusal is lifted.
bool RefusingCrossThreadCalls();
// Lifts the refusal (the next outermost DoModal).
void AllowCrossThreadCalls();

template <class R, class F> R OnUi(R fallback, F&& f) {
    R result = fallback;
    RunOnUi([&] { result = f(); });
    return result;
}

// Handles of every kind come from one counter and are never reused while the process runs,
// so a stale handle can never name a newer object.
std::uintptr_t NewHandle();

// ---- Live-object counters

struct Counters {
    std::atomic<int> windows{0};
    std::atomic<int> buttons{0};
    std::atomic<int> bitmaps{0};
    std::atomic<int> dcs{0};
    std::atomic<int> timers{0};
};
Counters& LiveCounters();

// ---- Windows

enum class Kind { Dialog, PushButton, CheckBox, ComboBox, Static, IconStatic };

struct MenuObject;

struct MenuEntry {
    UINT flags = MF_STRING; // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT_PTR id = 0;        // 0 for a separator or a popup
    std::string text;
    bool radio = false;                // a radio item (CheckMenuRadioItem)
    std::shared_ptr<MenuObject> popup; // MF_POPUP: the menu it opens
    bool checkable = false; // shown (and exposed to a screen reader) as a check item
};

struct MenuObject {
    std::vector<MenuEntry> entries;
    CMenu wrapper; // what GetSystemMenu hands out; m_hMenu names this object
    ~MenuObject() { wrapper.m_hMenu = nullptr; }
};

// The painter of a window's paint event, begun only when its WM_PAINT handler asks for
// it: a handler that paints nothing (most of a dialog's repaints) costs no painter.
class PaintEventPainter {
public:
    explicit PaintEventPainter(QWidget* widget) : m_widget(widget) {}
    QPainter* Get() {
        if (!m_painter) {
            m_painter.emplace(m_widget);
        }
        return &*m_painter;
    }

private:
    QWidget* m_widget;
    std::optional<QPainter> m_painter;
};

struct WindowObject {
    std::uintptr_t handle = 0;
    Kind kind = Kind::Static;
    QPointer<QWidget> widget;
    CWnd* wnd = nullptr;            // the CWnd the messages go to
    std::unique_ptr<CWnd> ownedWnd; // set when that CWnd is the layer's own
    std::uintptr_t parent = 0;      // parent window's handle, 0 for top-level
    std::vector<std::uintptr_t> children;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HBITMAP image = nullptr; // BM_SETIMAGE, not owned
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    std::map<UINT_PTR, QTimer*> timers; // owned by the widget (Qt parent)
    std::unique_ptr<MenuObject> systemMenu;
    PaintEventPainter* paintPainter = nullptr; // set while WM_PAINT is handled
    CDialog* dialog = nullptr;                 // dialogs: the CDialog running it
    bool inModalLoop = false;
    QEventLoop* modalLoop = nullptr;  // dialogs: the running modal loop
    QTimer* modalExitNudge = nullptr; // repeats the loop's exit request once the dialog has ended
};

inline bool IsButtonKind(Kind kind) {
    return kind == Kind::PushButton || kind == Kind::CheckBox;
}

// ---- Registry and window lifetime (Registry.cpp)

HWND ToHwnd(const WindowObject* object);
// The live window behind a handle, or null. The registry lock is not held on return:
// call on the user-interface thread, which alone destroys windows.
WindowObject* Lookup(HWND hWnd);
// Lock-protected reads usable from any thread.
CWnd* LookupWnd(HWND hWnd);
CWnd* LookupChildWnd(HWND parent, int id);

// Creates the registry entry of a new window (widget set later by the caller).
WindowObject* RegisterWindow(Kind kind, HWND parent, int id, CWnd* wnd,
                             std::unique_ptr<CWnd> ownedWnd);
// Destroys the window, its children and their widgets (user-interface thread).
void DestroyWindowTree(HWND hWnd);
// The handles of a window's children, in creation order (a copy taken under the lock).
std::vector<std::uintptr_t> ChildrenOf(const WindowObject& object);

// Runs f(object) on the user-interface thread when hWnd names a live window; otherwise
// (or when the call is refused) gives fallback.
template <class R, class F> R WithObject(HWND hWnd, R fallback, F&& f) {
    return OnUi<R>(fallback, [&]() -> R {
        WindowObject* object = Lookup(hWnd);
        return object != nullptr ? static_cast<R>(f(*object)) : fallback;
    });
}
template <class F> void WithObject(HWND hWnd, F&& f) {
    RunOnUi([&] {
        if (WindowObject* object = Lookup(hWnd)) {
            f(*object);
        }
    });
}
// The same for a live window that still has its widget: f(object, widget).
template <class R, class F> R WithWidget(HWND hWnd, R fallback, F&& f) {
    return WithObject<R>(hWnd, fallback, [&](WindowObject& object) -> R {
        return object.widget ? static_cast<R>(f(object, *object.widget)) : fallback;
    });
}
template <class F> void WithWidget(HWND hWnd, F&& f) {
    WithObject(hWnd, [&](WindowObject& object) {
        if (object.widget) {
            f(object, *object.widget);
        }
    });
}

// A widget that is inside a notification it sent, or running a modal loop, while the
// guard lives: destroying it (or an ancestor) is deferred until control has left it.
class BusyGuard {
public:
    explicit BusyGuard(QWidget* widget);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    QPointer<QWidget> m_widget;
};

// ---- Message routing (Messages.cpp)

// Toolkit callbacks must not let an exception unwind through the event loop; a handler
// that throws is treated as having handled the message.
void ReportDroppedException();
template <class F> void CallSafely(F&& f) {
    try {
        f();
    } catch (...) {
        ReportDroppedException();
    }
}

// Sends a message to a window's CWnd (or its default processing when it has none).
LRESULT Send(WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The default processing of every message the layer knows.
LRESULT DefaultProc(WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam);
// A control tells its parent (WM_COMMAND with its id and the code).
void NotifyParent(HWND control, UINT code);

// ---- Controls (Controls.cpp)

// The default processing of the button and combo box messages.
LRESULT ButtonDefaultProc(WindowObject& object, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboDefaultProc(WindowObject& object, UINT message, WPARAM wParam, LPARAM lParam);
// Creates a dialog template's control inside the dialog's widget.
void CreateTemplateControl(WindowObject* dialog, const DLGITEMTEMPLATE_DESC& item);
// A static's text as shown: '&' marks a mnemonic unless SS_NOPREFIX; "&&" is a literal '&'.
QString StaticText(const std::string& text, DWORD style);
QRect ToQRect(const RECT& rc);
RECT ToRect(const QRect& rc);

// ---- Screen metrics (App.cpp)

// Dialog units to pixels, for the screen's dpi.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
// Pixels for a size given at 96 dpi.
int ScaleForDpi(int pixels);

// ---- Application (App.cpp)

// The registered dialog template, or null.
const DLGTEMPLATE_DESC* FindDialogTemplate(UINT nId);

// ---- Dialogs, modal loops and the context menu (Dialog.cpp)

CDialog* InnermostModal();
CDialog* OutermostModal();
// Called with the dialog as its modal loop is about to run, before its window is shown;
// null in the program. The test support sets it to run a test's script inside the loop.
using ModalLoopHook = void (*)(CDialog& dialog);
void SetModalLoopHook(ModalLoopHook hook);

// Test seam: replaces the context menu's own popup; gets the entries, gives the chosen id
// (0 for none).
using MenuPopupHook = std::function<UINT_PTR(const std::vector<MenuEntry>&)>;
void SetMenuPopupHook(MenuPopupHook hook);
// Fills the toolkit's popup with the entries: check items are checkable actions, so a
// screen reader reads their state; each action's data is the entry's id.
void FillPopupMenu(QMenu& menu, const std::vector<MenuEntry>& entries);
// Opens the window's context menu (or calls the hook) and sends the chosen item's
// WM_SYSCOMMAND.
void OpenSystemMenu(HWND hwnd, QPoint globalPos, bool byMouse);
// The menus alive now (system menus of live dialogs, their popups, popups not yet
// appended): a CMenu's handle is checked here.
std::unordered_set<MenuObject*>& Menus();
// Takes a menu and the popups it holds out of Menus(), before it goes.
void ForgetMenu(MenuObject& menu);
std::vector<MenuEntry> DefaultSystemMenu();

// ---- Graphics (Gdi.cpp)

struct BitmapObject {
    std::uintptr_t handle = 0;
    std::shared_ptr<QImage> image;
    // The same picture at twice the width and height, or null: loaded with a picture that
    // has one, made on demand for a bitmap something of that detail is copied into. It
    // follows every change of image, and screens of more than one device pixel a pixel are
    // painted from it.
    std::shared_ptr<QImage> image2x;
    std::unique_ptr<CBitmap> wrapper; // FromHandle's object, not owning
};

enum class DcKind { Memory, Window, Paint };

struct DcObject {
    std::uintptr_t handle = 0;
    DcKind kind = DcKind::Memory;
    std::shared_ptr<QImage> selectedImage; // memory DCs
    HBITMAP selected = nullptr;
    QPainter* painter = nullptr;  // paint DCs: the window's painter, not owned
    HWND window = nullptr;        // window and paint DCs
    std::unique_ptr<CDC> wrapper; // FromHandle's object, not owning
};

BitmapObject* LookupBitmap(HGDIOBJ handle);
// A new bitmap of the image (32 bits a pixel), with its double-size copy or none.
HBITMAP NewBitmap(QImage image, QImage image2x = QImage());
DcObject* LookupDc(HDC handle);
// A DC that paints with the given painter (owner draw, WM_PAINT); delete it with DeleteDC.
HDC CreatePaintDc(HWND window, QPainter* painter);
// The icon behind a handle, or null.
const QIcon* LookupIcon(HICON icon);

// ---- Picture files, file chooser, message boxes and drops (PictureFile.cpp, Files.cpp)

// CBitmap::LoadPictureFile past the opening of the file: the picture read from the device,
// fitted into cxMax x cyMax, as a new bitmap; null with the reason when it cannot be used.
HBITMAP LoadPicture(QIODevice& device, int cxMax, int cyMax, std::string& reason);
// Test seams: called once the file chooser or the message box is shown, inside its loop.
using FileDialogHook = std::function<void(QFileDialog&)>;
void SetFileDialogHook(FileDialogHook hook);
using MessageBoxHook = std::function<void(QMessageBox&)>;
void SetMessageBoxHook(MessageBoxHook hook);
// Sends WM_DROPFILES with these files to the window; its handle lives for the message.
void SendDroppedFiles(HWND hwnd, std::vector<std::string> files);

} // namespace afx

// The layer's reading of a dialog's modal state.
class CDialogAccess {
public:
    // In its modal loop and not yet ended.
    static bool LoopRunning(const CDialog& dialog) {
        return dialog.m_bInModalLoop && !dialog.m_bEnded;
    }
};
