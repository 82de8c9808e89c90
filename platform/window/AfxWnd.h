#pragma once
// Windows and the application: CMenu and CDialog (Dialog.cpp), CWnd (Wnd.cpp; its message
// processing in Messages.cpp), CButton and CComboBox (Controls.cpp), CWinApp, templates
// and strings (App.cpp), the thread rule's calls (Dispatcher.cpp). Part of Afx.h; include
// that.

#include "platform/window/AfxMsgMap.h"

#include <functional>
#include <string>

// ---------------------------------------------------------------------------------
// CMenu: the context menu's items (Dialog.cpp)

class CMenu {
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu(); // destroys a popup menu still attached that no menu has taken

    // A new empty popup menu, to fill and then append to another menu with MF_POPUP.
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    HMENU Detach();

    // MF_STRING with an id and text (MF_CHECKED makes it a check item, shown checked),
    // MF_SEPARATOR, or MF_POPUP with a popup menu's handle as the id (the menu then owns that
    // popup); MF_GRAYED or MF_DISABLED may be added.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    // MF_BYCOMMAND only, searching the popups too: the items nIDFirst .. nIDLast of the
    // menu that holds nIDItem become radio items, nIDItem checked and the others not.
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    // MF_BYCOMMAND only, searching the popups too; MF_ENABLED, MF_GRAYED or MF_DISABLED.
    // The item's previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or (UINT)-1.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    // Checks (MF_CHECKED) or clears (MF_UNCHECKED) the item with id nIDCheckItem
    // (MF_BYCOMMAND, searching the popups too) and makes it a check item from then on; the
    // previous state (MF_CHECKED or MF_UNCHECKED), or (UINT)-1 when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
};

// ---------------------------------------------------------------------------------
// CWnd: identity, state, geometry, painting, timers (Wnd.cpp; CalcWindowRect in
// Desktop.cpp); messages (Messages.cpp)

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
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    // Top-level windows: window rectangle in screen coordinates. Child windows: in the
    // parent's client coordinates.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // Grows a client rectangle (screen coordinates) into the window rectangle around it:
    // the frame the window system draws around a top-level window, as far as it is known
    // now (none before the window is first shown); child windows have none. MoveWindow
    // takes the same frame off again, so the client size it gives never depends on it.
    void CalcWindowRect(LPRECT lpClientRect) const;

    // Painting.
    void UpdateWindow(); // paints what is invalid, at once
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);

    // What a screen reader says for the window: its name (by default its text; an owner-
    // drawn button has none) and a longer description.
    void SetAccessibleName(LPCSTR lpszName);
    void SetAccessibleDescription(LPCSTR lpszDescription);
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
    // Top-level windows: files dropped on the window reach it as WM_DROPFILES.
    void DragAcceptFiles(BOOL bAccept = TRUE);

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

// ---------------------------------------------------------------------------------
// CDialog (Dialog.cpp)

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

// ---------------------------------------------------------------------------------
// The application (App.cpp; resources in Gdi.cpp, the thread calls in Dispatcher.cpp)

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
// The name of the program's desktop entry without ".desktop" (for example
// "org.example.App"), so that launchers and docks match its windows to the entry (the
// Wayland app id follows it). Call before AfxWinMain; the text must outlive the program.
void AfxSetDesktopFileName(const char* pszName);

// The dialog is closing: from now on every window operation still queued or newly asked for
// by another thread returns at once without running. Called on the user-interface thread;
// lifted again by the next outermost DoModal.
void AfxRefuseCrossThreadCalls();
// Serves the user-interface thread's events (not user input) until done() gives true or
// dwMilliseconds have passed; done() is asked at least every few milliseconds. TRUE when
// done() held. Off the user-interface thread it only waits.
BOOL AfxPumpMessagesUntil(const std::function<bool()>& done, DWORD dwMilliseconds);

// ---------------------------------------------------------------------------------
// Controls (Controls.cpp)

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

// ---------------------------------------------------------------------------------
// Common dialogs and drops (Files.cpp)

// The desktop's file chooser. The filter is MFC's: "Pictures (*.png;*.jpg)|*.png;*.jpg|...|"
// pairs of a description and ';'-separated patterns. Only opening files is offered.
class CFileDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr,
                         LPCSTR lpszFileName = nullptr, DWORD dwFlags = OFN_HIDEREADONLY,
                         LPCSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a file chosen, IDCANCEL otherwise.
    INT_PTR DoModal();
    std::string GetPathName() const { return m_strPathName; }
    std::string GetFileName() const;

private:
    std::string m_strFilter;
    std::string m_strPathName;
    CWnd* m_pParentWnd;
};

// A message box over the application's main window (plain text, never markup), its loop
// serving events meanwhile; MB_OK only. Returns IDOK.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK);

// The files of a WM_DROPFILES: iFile 0xFFFFFFFF gives their number; a null lpszFile the
// length of file iFile's path; otherwise it is copied (cut to cch - 1 bytes) and its
// length returned. The handle lives until DragFinish or the end of the message.
UINT DragQueryFile(HDROP hDrop, UINT iFile, char* lpszFile, UINT cch);
void DragFinish(HDROP hDrop);

// ---------------------------------------------------------------------------------
// Dialog templates and strings (App.cpp)

// Registers a template under its nId (replacing an earlier one with the same id). The
// table must stay alive as long as dialogs may be created from it.
void AfxRegisterDialogTemplate(const DLGTEMPLATE_DESC& dialogTemplate);
// Registers string nId of the string table (the text is not copied).
void AfxRegisterString(UINT nId, const char* pszText);
// CString::LoadString: TRUE and the text when string nId is registered, else FALSE.
BOOL AfxLoadString(UINT nId, std::string& rString);

// ---------------------------------------------------------------------------------
// Win32 window functions (Registry.cpp, Messages.cpp, App.cpp, Desktop.cpp)

BOOL IsWindow(HWND hWnd);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// SM_CXICON/SM_CYICON 32, SM_CYMENU 19 (more under a window manager whose frame is taller
// than a classic dialog's), all at 96 dpi.
int GetSystemMetrics(int nIndex);
// SPI_GETWORKAREA: the screen's area not taken by panels and docks (pvParam a RECT*).
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
