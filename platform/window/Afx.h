#pragma once
// The window layer: the MFC-shaped classes and Win32-named window, graphics and
// resource services the program's dialogs are written against, carried out over a
// desktop toolkit that never shows through this header.
//
// How to use it
// - Entry point: define the one global CWinApp-derived object and
//       int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
//   AfxWinMain starts the toolkit on the calling thread (the user-interface thread),
//   runs InitInstance, and ends when it returns FALSE (or after Run when it returns TRUE).
// - Resources: dialog templates are C++ tables (DLGTEMPLATE_DESC below) and strings a
//   plain id -> text table; register both once before the first dialog opens, with
//   AfxRegisterDialogTemplate / AfxRegisterString (static-lifetime data, not copied).
//   Bitmaps and the icon are embedded at build time and load by id (LoadBitmap,
//   LoadIcon); a missing one loads as a null handle.
// - Message maps: DECLARE_MESSAGE_MAP() in the class, and in the .cpp
//       BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_SYSCOMMAND()
//       ON_WM_PAINT()
//       ON_WM_QUERYDRAGICON()
//       ON_WM_TIMER()
//       ON_BN_CLICKED(IDC_SOLVE, &CMyDlg::OnSolve)
//       ON_CBN_SELCHANGE(IDC_LIST, &CMyDlg::OnSelchangeList)
//       ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
//       END_MESSAGE_MAP()
//   Handlers are member pointers with MFC's signatures (OnSysCommand(UINT, LPARAM),
//   OnPaint(), HCURSOR OnQueryDragIcon(), OnTimer(UINT_PTR), void OnX()). Messages with
//   no entry go to the base class's map, then to the default processing (Default()).
//   CDialog's own map sends IDOK to OnOK and IDCANCEL to OnCancel. Every WM_COMMAND
//   passes the virtual OnCmdMsg first. WM_DRAWITEM is reflected to the owner-drawn
//   button's virtual DrawItem.
// - Dialogs: CDialog(templateId, parent); DoModal creates the window and its controls
//   from the template, runs OnInitDialog before the window is first shown, runs the
//   modal loop until EndDialog (OnOK / OnCancel; Esc, the close box and the context
//   menu's Close reach OnCancel through IDCANCEL), then calls the virtual DestroyWindow
//   and returns the result. A dialog with no parent is owned by AfxGetMainWnd().
//   GetDlgItem of a template control gives a CWnd that is really a CButton for buttons
//   and a CComboBox for combo boxes, so static_cast<CComboBox*>(GetDlgItem(id)) is sound.
// - System menu: the desktop has none to extend, so the dialog gets a context menu
//   (right click outside the controls, the Menu key, Shift+F10) holding "Close", then
//   whatever GetSystemMenu(FALSE)->AppendMenu added. A chosen item arrives as
//   WM_SYSCOMMAND with its id; Close arrives as SC_CLOSE.
// - Threads: every operation here may be called from any thread. Off the
//   user-interface thread it is queued to that thread and the caller waits until it is
//   done. Once AfxRefuseCrossThreadCalls() has been called (the dialog is closing),
//   every queued or new call from another thread returns at once without running
//   (results are 0 / FALSE / null), while one already running is waited for; the next
//   outermost DoModal lifts the refusal. Timers can be armed from any thread; WM_TIMER
//   always arrives on the user-interface thread.
// - Text is std::string / const char* (UTF-8); '&' marks a mnemonic as in Win32.
// - Geometry keeps Win32 meaning: window rectangle = outer frame in screen coordinates,
//   client rectangle = the inside from (0, 0); child windows are placed in their
//   parent's client coordinates. Dialog units convert with the base units of an 8-point
//   "MS Sans Serif" at 96 dpi (6 x 13 pixels per 4 x 8 units), scaled by the screen's dpi.
// - Graphics: HBITMAP, HDC and friends are handles to the layer's own objects. A memory
//   DC with a bitmap selected is a copy source and target (BitBlt); the DC of a
//   DRAWITEMSTRUCT and CPaintDC paint on the window. Deleting a bitmap that is still
//   selected into a DC drops the handle; the DC keeps the pixels until it is deleted.
// - Handles are validated: operations on a destroyed window or deleted object fail
//   quietly (FALSE / 0 / null) instead of touching freed memory.

#include "platform/kernel/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

// ---------------------------------------------------------------------------------
// Base types

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using ULONG = std::uint32_t;
using COLORREF = DWORD;

struct HWND__;
struct HICON__;
struct HBITMAP__;
struct HDC__;
struct HMENU__;
struct HINSTANCE__;
using HWND = HWND__*;
using HICON = HICON__*;
using HCURSOR = HICON;
using HBITMAP = HBITMAP__*;
using HDC = HDC__*;
using HMENU = HMENU__*;
using HINSTANCE = HINSTANCE__*;
using HGDIOBJ = void*;

inline constexpr WORD LOWORD(DWORD_PTR value) {
    return static_cast<WORD>(value & 0xFFFF);
}
inline constexpr WORD HIWORD(DWORD_PTR value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
inline constexpr DWORD MAKELONG(WORD low, WORD high) {
    return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return MAKELONG(low, high);
}
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(MAKELONG(low, high));
}
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}

// Resource names: an integer id in a pointer, as Win32 has it.
inline LPCSTR MAKEINTRESOURCE(UINT_PTR id) {
    return reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCSTR name) {
    return (reinterpret_cast<UINT_PTR>(name) >> 16) == 0;
}
inline LPCSTR const RT_GROUP_ICON = reinterpret_cast<LPCSTR>(14);

// ---------------------------------------------------------------------------------
// Geometry

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
using LPPOINT = POINT*;

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(LONG initX, LONG initY) : POINT{initX, initY} {}
    CPoint(const POINT& pt) : POINT(pt) {}
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    CRect(const RECT& rc) : RECT(rc) {}

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    CPoint TopLeft() const { return {left, top}; }
    void OffsetRect(LONG dx, LONG dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void InflateRect(LONG dx, LONG dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const CRect& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

// ---------------------------------------------------------------------------------
// Messages, notifications, styles and other constants (Win32 values)

inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// WM_SYSCOMMAND ids.
inline constexpr UINT SC_CLOSE = 0xF060;

// Command notification codes (HIWORD of WM_COMMAND's wParam).
inline constexpr UINT CN_COMMAND = 0;
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT CBN_SELCHANGE = 1;

// Button messages and states.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// Combo box messages.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr int CB_ERR = -1;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

// GetSystemMetrics.
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CYMENU = 15;

// Images.
inline constexpr UINT IMAGE_BITMAP = 0;

// DrawEdge.
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// Dialog results and command ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDC_STATIC = -1;
inline constexpr UINT ID_HELP = 0xE146;

// Menus.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles.
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;

// Button styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_BITMAP = 0x0080;

// Static styles.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;

// Combo box styles.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;

// Fonts.
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr WORD FW_DONTCARE = 0;

// Owner draw.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem{};
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// GetObject on a bitmap. The layer's bitmaps are 32 bits per pixel in memory, whatever
// depth the resource had; bmBits is not exposed.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// ---------------------------------------------------------------------------------
// Dialog templates as C++ tables. Positions and sizes are dialog units; for the dialog
// itself cx, cy are the client area's size (as in Win32 templates).

struct DLGITEMTEMPLATE_DESC {
    const char* pszClass = ""; // "button", "static" or "combobox"
    int nId = IDC_STATIC;      // control id; IDC_STATIC (-1) for none
    const char* pszText = "";  // window text (may be null for none)
    UINT nImageId = 0;         // SS_ICON statics: the icon resource id
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;    // combo boxes: the height including the dropped-down list
    DWORD style = 0; // WS_CHILD, WS_VISIBLE, WS_TABSTOP, BS_*, SS_*, CBS_* ...
    DWORD exStyle = 0;
};

struct DLGTEMPLATE_DESC {
    UINT nId = 0;
    const char* pszCaption = "";
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    DWORD style = 0; // WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SETFONT, ...
    DWORD exStyle = 0;
    WORD nPointSize = 8;
    const char* pszFaceName = "MS Sans Serif";
    WORD nWeight = FW_DONTCARE;
    BOOL bItalic = FALSE;
    BYTE nCharSet = DEFAULT_CHARSET;
    std::span<const DLGITEMTEMPLATE_DESC> items{};
};

// Registers a template under its nId (replacing an earlier one with the same id). The
// table must stay alive as long as dialogs may be created from it.
void AfxRegisterDialogTemplate(const DLGTEMPLATE_DESC& dialogTemplate);
// Registers string nId of the string table (the text is not copied).
void AfxRegisterString(UINT nId, const char* pszText);
// CString::LoadString: TRUE and the text when string nId is registered, else FALSE.
BOOL AfxLoadString(UINT nId, std::string& rString);

// ---------------------------------------------------------------------------------
// Message maps

class CCmdTarget;
class CWnd;

using AFX_PMSG_THUNK = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage = 0; // WM_* (0 ends the table)
    UINT nCode = 0;    // WM_COMMAND: notification code
    UINT nID = 0;      // WM_COMMAND: first control id
    UINT nLastID = 0;  // WM_COMMAND: last control id
    AFX_PMSG_THUNK pfn = nullptr;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)() = nullptr;
    const AFX_MSGMAP_ENTRY* lpEntries = nullptr;
};

// Filled by OnCmdMsg instead of calling the handler when a caller only asks who would
// handle a command.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    AFX_PMSG_THUNK pfn = nullptr;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static_assert(std::is_base_of_v<TheBaseClass, ThisClass>);                                 \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    AFX_MSGMAP_ENTRY {}                                                                            \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};   \
    return &messageMap;                                                                            \
    }

#define ON_COMMAND(id, memberFxn)                                                                  \
    AFX_MSGMAP_ENTRY{WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id),         \
                     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                \
                         (static_cast<ThisClass*>(t)->*(memberFxn))();                             \
                         return 0;                                                                 \
                     }},

#define ON_CONTROL(code, id, memberFxn)                                                            \
    AFX_MSGMAP_ENTRY{WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                   \
                     static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {         \
                         (static_cast<ThisClass*>(t)->*(memberFxn))();                             \
                         return 0;                                                                 \
                     }},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

#define ON_WM_SYSCOMMAND()                                                                         \
    AFX_MSGMAP_ENTRY{WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {    \
                         static_cast<ThisClass*>(t)->OnSysCommand(static_cast<UINT>(w), l);        \
                         return 0;                                                                 \
                     }},

#define ON_WM_PAINT()                                                                              \
    AFX_MSGMAP_ENTRY{WM_PAINT, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {             \
                         static_cast<ThisClass*>(t)->OnPaint();                                    \
                         return 0;                                                                 \
                     }},

#define ON_WM_QUERYDRAGICON()                                                                      \
    AFX_MSGMAP_ENTRY{WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {     \
                         return reinterpret_cast<LRESULT>(                                         \
                             static_cast<ThisClass*>(t)->OnQueryDragIcon());                       \
                     }},

#define ON_WM_TIMER()                                                                              \
    AFX_MSGMAP_ENTRY{WM_TIMER, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {           \
                         static_cast<ThisClass*>(t)->OnTimer(static_cast<UINT_PTR>(w));            \
                         return 0;                                                                 \
                     }},

// Any message, handled by LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    AFX_MSGMAP_ENTRY{static_cast<UINT>(message), 0, 0, 0,                                          \
                     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                            \
                         return (static_cast<ThisClass*>(t)->*(memberFxn))(w, l);                  \
                     }},

// ---------------------------------------------------------------------------------
// Classes

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Looks for a WM_COMMAND entry (nCode, nID) in this object's message map chain and
    // calls it (or, with pHandlerInfo, only reports it). TRUE when an entry was found.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry of the chain matching the message (and for WM_COMMAND, code and id).
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

class CMenu {
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() = default;

    // MF_STRING with an id and text, or MF_SEPARATOR.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
};

class CDC;

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override; // destroys the window if it still exists

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The CWnd of a window (for template controls, the layer's own object), or null.
    static CWnd* FromHandle(HWND hWnd);

    // Child windows and identity.
    CWnd* GetDlgItem(int nID) const;

    // State and text.
    BOOL EnableWindow(BOOL bEnable = TRUE); // nonzero when it was disabled before
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow); // nonzero when it was shown before
    void SetWindowText(LPCSTR lpszString);
    void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
    void GetWindowText(std::string& rString) const;
    BOOL IsIconic() const;

    // Geometry.
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    // Top-level windows: window rectangle in screen coordinates. Child windows: in the
    // parent's client coordinates.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);

    // Painting.
    void UpdateWindow(); // paints what is invalid, at once
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;

    // Timers: one per (window, id); arming an armed id restarts it. WM_TIMER repeats
    // every nElapse ms until KillTimer. The callback must be null. Returns nIDEvent, or
    // 0 on failure.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse,
                      void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR nIDEvent);

    // The context menu that stands in for the system menu (null for windows without
    // WS_SYSMENU). bRevert TRUE restores the default menu and returns null.
    CMenu* GetSystemMenu(BOOL bRevert) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);

    // Destroys the window and its child windows. CWnd objects of the layer's own (template
    // controls) go with them; the program's own CWnd objects (CButton::Create) are left
    // without a window.
    virtual BOOL DestroyWindow();

    // Message processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A message reflected from the parent (WM_DRAWITEM). TRUE when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The default processing of the message being handled.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()

private:
    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    CurrentMessage m_currentMsg;
};

class CDataExchange {
public:
    BOOL m_bSaveAndValidate = FALSE;
    CWnd* m_pDlgWnd = nullptr;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog from its template, runs OnInitDialog, the modal loop until
    // EndDialog, then the virtual DestroyWindow. The EndDialog result, or -1 when the
    // template is missing.
    virtual INT_PTR DoModal();
    // TRUE: the first control in tab order gets the focus.
    virtual BOOL OnInitDialog();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual void OnOK();     // UpdateData, then EndDialog(IDOK)
    virtual void OnCancel(); // EndDialog(IDCANCEL)

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDialogAccess;
    void RunModalLoop(); // shows the window and runs its loop until the dialog ends
    INT_PTR m_nModalResult = -1;
    bool m_bInModalLoop = false;
    bool m_bEnded = false;
};

class CWinApp : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName = nullptr;

    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The application's own message loop (only when InitInstance returns TRUE): runs until
    // the main window is gone, then ExitInstance.
    virtual int Run();
    virtual int ExitInstance();

    BOOL Enable3dControls() { return TRUE; } // the toolkit always draws controls in 3-D
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCSTR lpszResourceName) const;
    void OnHelp() {} // the program has no help file

protected:
    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// The application's main window; when it has none, the outermost dialog in its modal loop.
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Every resource is in the one module.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

// Starts the toolkit on the calling thread, which becomes the user-interface thread, and
// runs the application object: InitInstance, then Run when it returned TRUE. The result is
// the process exit code.
int AfxWinMain(int argc, char** argv);

// The dialog is closing: from now on every window operation still queued or newly asked for
// by another thread returns at once without running. Called on the user-interface thread;
// lifted again by the next outermost DoModal.
void AfxRefuseCrossThreadCalls();
// Serves the user-interface thread's events (not user input) until done() gives true or
// dwMilliseconds have passed; done() is asked at least every few milliseconds. TRUE when
// done() held. Off the user-interface thread it only waits.
BOOL AfxPumpMessagesUntil(const std::function<bool()>& done, DWORD dwMilliseconds);

class CButton : public CWnd {
public:
    CButton();
    ~CButton() override;

    // A child button of pParentWnd at rect (parent's client coordinates). dwStyle
    // carries WS_CHILD, WS_VISIBLE, BS_* (BS_OWNERDRAW: painted by DrawItem).
    virtual BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID);
    // BM_SETIMAGE / BM_GETIMAGE with IMAGE_BITMAP; the button holds the handle without
    // owning it.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;

    // Owner draw (BS_OWNERDRAW): paints the button into lpDrawItemStruct->hDC.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    DECLARE_MESSAGE_MAP()
};

class CComboBox : public CWnd {
public:
    int AddString(LPCSTR lpszString);
    // Selects the first entry after nStartAfter (-1: from the start) whose text begins
    // with lpszString (case-insensitive), wrapping around. Its index, or CB_ERR.
    int SelectString(int nStartAfter, LPCSTR lpszString);
    int GetCurSel() const;
    int SetCurSel(int nSelect); // notifies nothing
    int GetCount() const;
};

class CStatic : public CWnd {};

// ---- Graphics objects

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject(); // deletes the object it holds

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    ~CBitmap() override;

    // A CBitmap for the handle that does not own it (kept by the layer until the bitmap is
    // deleted), or null.
    static CBitmap* FromHandle(HBITMAP hBitmap);

    BOOL LoadBitmap(UINT nIDResource);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC(); // deletes the DC it holds

    // A CDC for the handle that does not own it (kept by the layer until the DC is
    // deleted or released), or null.
    static CDC* FromHandle(HDC hDC);

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC); // a memory DC (pDC may be null)
    BOOL DeleteDC();

    // Returns the previously selected bitmap (null for none).
    CBitmap* SelectObject(CBitmap* pBitmap);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    BOOL DrawIcon(int x, int y, HICON hIcon);
};

// Begins painting a window in its WM_PAINT handler and ends it when destroyed. Outside
// WM_PAINT it paints nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// ---------------------------------------------------------------------------------
// Win32 functions

BOOL IsWindow(HWND hWnd);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// SM_CXICON/SM_CYICON 32, SM_CYMENU 19 (more under a window manager whose frame is taller
// than a classic dialog's), all at 96 dpi.
int GetSystemMetrics(int nIndex);

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);

HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
HDC CreateCompatibleDC(HDC hDC);
BOOL DeleteDC(HDC hDC);
HBITMAP CreateCompatibleBitmap(HDC hDC, int nWidth, int nHeight);
HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject);
BOOL DeleteObject(HGDIOBJ hObject);
int GetObject(HGDIOBJ hObject, int nCount, void* lpObject);
BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop);
BOOL DrawEdge(HDC hDC, LPRECT lpRect, UINT nEdge, UINT nFlags);
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);
