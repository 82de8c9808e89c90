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
//   Bitmaps and the icon images are files the program embeds at build time and names
//   by id (AfxRegisterBitmapFile / AfxRegisterIconFile); they load by id (LoadBitmap,
//   LoadIcon), and a missing one loads as a null handle.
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
//
// The header in parts, each with the files that implement it:
//   AfxTypes.h   types, geometry, messages, styles and other constants, dialog template tables
//   AfxMsgMap.h  message maps and CCmdTarget (Messages.cpp)
//   AfxWnd.h     CMenu, CWnd, CDialog, CWinApp, CButton, CComboBox and the window functions
//                (Registry.cpp, Messages.cpp, Wnd.cpp, Dialog.cpp, Controls.cpp, App.cpp,
//                Desktop.cpp, Dispatcher.cpp)
//   AfxGdi.h     bitmaps, device contexts, resources (Gdi.cpp)

#include "platform/window/AfxGdi.h"
#include "platform/window/AfxMsgMap.h"
#include "platform/window/AfxTypes.h"
#include "platform/window/AfxWnd.h"
