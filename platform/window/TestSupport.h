#pragma once
// Driving the window layer from GUI tests on the user-interface thread, as a user would:
// start the toolkit, run a modal dialog with a script inside its modal loop, pump events
// until a condition holds, click, choose, press keys, read control state and pixels.
// Link mosaiq_window_testsupport. Every function here must be called on the thread that
// called InitTestApplication (the user-interface thread) unless it says otherwise.

#include "platform/window/Afx.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace afxtest {

// Starts the toolkit once per process on the calling thread (offscreen unless
// QT_QPA_PLATFORM says otherwise); that thread is the user-interface thread from then on.
void InitTestApplication();

// Runs `script` inside the modal loop of the next dialog that enters one (after it is
// shown). Use it before an action that opens a dialog, e.g. the About box from a menu
// item. If the dialog is still open when the script returns, the harness presses Esc on it.
void OnNextModal(std::function<void(CDialog& dialog)> script);
// OnNextModal(script), then dialog.DoModal(); the DoModal result.
INT_PTR RunModal(CDialog& dialog, std::function<void(CDialog& dialog)> script);
// The innermost dialog in its modal loop, or null.
CDialog* ActiveModal();

// Handles events (window operations queued by other threads included) until `done`
// gives true or `timeout` passes; true when `done` held. No fixed sleeps.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Handles the events that are pending now.
void PumpPending();

// User actions. Each gives false (and does nothing) when a user could not do it: the
// window is hidden, disabled, or not of the right kind.
// A push button or check box (the auto check box toggles, then BN_CLICKED); also tiles.
bool Click(HWND button);
bool ClickDlgItem(const CWnd& dialog, int nId);
// The user picks entry `index` of a drop-down list: CBN_SELCHANGE follows.
bool ChooseListItem(HWND comboBox, int index);
bool PressEscape(HWND window);
bool PressEnter(HWND window);
// A key as a user types it into the window: it goes to the control that has the focus
// (the window itself when none has). vk: VK_LEFT .. VK_DOWN, 'A' .. 'Z', '\r' (Enter),
// ' ' (Space) or '\t' (Tab). False when the window is hidden.
bool TypeKey(HWND window, UINT vk);
// The control (or the window) that has the keyboard focus in the window, or null.
HWND FocusWindow(HWND window);

// A screen reader's view of a window's controls, through the toolkit's accessibility.
struct AccessibleItem {
    std::string role; // "button", "check box", "combo box", "label", ...
    std::string name;
    HWND window = nullptr;
};
std::vector<AccessibleItem> AccessibleChildren(HWND window);
std::string AccessibleDescription(HWND window);
// The control's default action ("press") as a screen reader triggers it.
bool PressAccessibly(HWND control);
// The window manager minimising a top-level window, or showing it again.
bool SetMinimized(HWND window, bool minimized);
// The window manager's close request (close box, Alt+F4).
bool PressCloseBox(HWND window);

// The context menu standing in for the system menu. The check state is what a screen
// reader reads of the item in the toolkit's own popup.
struct MenuItem {
    UINT id = 0; // 0 for a separator or a submenu
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool radio = false;
    std::vector<MenuItem> items; // a submenu's items
};
std::vector<MenuItem> ContextMenuItems(HWND window);
// The item with `id`, in the menu or one of its submenus; null when there is none.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, UINT id);
// Chooses the item with `id`, in the menu or a submenu, as if picked from the open menu
// (false when there is none, or it is disabled and so cannot be picked): WM_SYSCOMMAND
// follows, and returns after it has been handled. `whileOpen`, when given, runs while the
// menu is open, before the choice (a window manager's close arriving meanwhile, say).
bool ChooseContextMenuItem(HWND window, UINT id, const std::function<void()>& whileOpen = nullptr);
// Opens the context menu with a right click at `clientPoint` / the Menu key / Shift+F10
// and closes it again at once without choosing; true when a menu opened.
bool RightClickOpensMenu(HWND window, POINT clientPoint);
bool MenuKeyOpensMenu(HWND window);
bool ShiftF10OpensMenu(HWND window);

// Ctrl and a letter typed into the window, as TypeKey types it.
bool TypeControlKey(HWND window, UINT letter);

// Message boxes (AfxMessageBox): each one shown is seen by the harness once it is up, its
// text recorded, the script OnNextMessageBox set (if any) run while it is shown, then its
// OK button clicked.
void OnNextMessageBox(std::function<void(const std::string& text)> script);
std::vector<std::string> MessageBoxTexts();
void ClearMessageBoxTexts();

// The file chooser (CFileDialog): once it is up, `choose` gets its name filters ("Pictures
// (*.png *.jpg)", ...) and gives the file to choose, or an empty string to cancel it. A
// chooser with no script waiting is cancelled.
void OnNextFileDialog(std::function<std::string(const std::vector<std::string>& filters)> choose);

// Local files dragged onto the window and dropped, as a file manager drops them: false
// when the window does not take them. The drop's handling has run when it returns.
bool DropFiles(HWND window, const std::vector<std::string>& paths);

// Writes the pixels (0xAARRGGBB) to a picture file in the toolkit's format ("png", "bmp",
// "jpeg", "gif", ...); false on failure.
struct Image;
bool SavePicture(const Image& image, const std::string& path, const char* format = "png");

// Timers.
void DeliverTimer(HWND window, UINT_PTR nIDEvent); // WM_TIMER as if the timer fired
bool IsTimerArmed(HWND window, UINT_PTR nIDEvent, UINT* pElapse = nullptr);

// The child windows (controls) of a window, in creation order.
std::vector<HWND> ChildWindows(HWND window);

// Control state.
bool IsShown(HWND window);   // its own visibility flag (WS_VISIBLE), whatever its parent's
bool IsVisible(HWND window); // it and all its parents are shown
std::vector<std::string> ListItems(HWND comboBox);
bool IsDefaultButton(HWND button);
bool HasFocus(HWND window);
std::string WindowTitle(HWND window);
std::string FontFamily(HWND window);
// Whether `text` (the control's own text when null; '&' marks a mnemonic) fits, with
// the control's font, in the part of the control the style draws text in: a button's
// contents, a check box's label, a list's edit field (its longest entry), a static's
// contents. `detail` gets the widths and heights compared.
bool TextFits(HWND window, const char* text = nullptr, std::string* detail = nullptr);
int FontPointSize(HWND window);

// Fills the rectangle (right and bottom excluded) with the colour on a memory DC with a
// bitmap selected, or on the DC of a window being painted.
void FillRect(HDC dc, const RECT& rect, COLORREF color);

// The top-level window's state as the window system has it (a minimised window counts
// as Normal), and requests to maximize it, make it fullscreen or restore it, made as a
// title bar's buttons make them: the compositor or window manager answers (see
// SetMinimized for the minimised state).
enum class WindowState { Normal, Maximized, FullScreen };
WindowState GetWindowState(HWND window);
bool RequestWindowState(HWND window, WindowState state);
// The top-level window's client size when it is fixed (minimum and maximum agree); an
// empty size when it is not.
struct Size {
    int width = 0;
    int height = 0;
};
Size FixedClientSize(HWND window);
// The window system shows the window (it is mapped and may be painted on), and it is not
// waiting to be mapped anew.
bool IsExposed(HWND window);

// Pixels, 0xAARRGGBB, row-major.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// The window's client area as it paints now (children included).
Image GrabWindow(HWND window);
// The window's client area as the window system shows it: what the paints and moves so
// far have left there, nothing painted anew.
Image GrabShown(HWND window);
Image BitmapPixels(HBITMAP bitmap);
// Saves the grabbed client area as a PNG file; false on failure.
bool SaveScreenshot(HWND window, const std::string& pngPath);

// The places (parent's client coordinates) a window is moved to while the recorder
// lives, in order: a slide's steps, for instance.
class MoveRecorder {
public:
    explicit MoveRecorder(HWND window);
    ~MoveRecorder();
    MoveRecorder(const MoveRecorder&) = delete;
    MoveRecorder& operator=(const MoveRecorder&) = delete;
    std::vector<CPoint> Positions() const;

private:
    struct Filter;
    std::unique_ptr<Filter> m_filter;
};

// Counts, while it lives, the paints of owner-drawn buttons that had no image set
// (BM_SETIMAGE) at the time: what a user would see as an empty tile.
class EmptyButtonPaintCounter {
public:
    EmptyButtonPaintCounter();
    ~EmptyButtonPaintCounter();
    EmptyButtonPaintCounter(const EmptyButtonPaintCounter&) = delete;
    EmptyButtonPaintCounter& operator=(const EmptyButtonPaintCounter&) = delete;
    int Count() const;

private:
    struct Filter;
    std::unique_ptr<Filter> m_filter;
};

// Live objects of the layer, readable from any thread.
struct LiveObjects {
    int windows = 0; // every window: dialogs, controls, buttons
    int buttons = 0; // button windows (template buttons and CButton::Create)
    int bitmaps = 0; // bitmap handles not yet deleted
    int dcs = 0;     // device contexts not yet deleted or released
    int timers = 0;  // armed timers
};
LiveObjects GetLiveObjects();

// Window operations other threads have queued and the user-interface thread has not yet
// taken up (any thread).
int PendingCrossThreadCalls();
// True from AfxRefuseCrossThreadCalls until the next outermost DoModal (any thread).
bool IsRefusingCrossThreadCalls();
// True on the user-interface thread (or before the toolkit runs; any thread).
bool IsUiThread();

} // namespace afxtest
