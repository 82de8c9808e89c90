// The application: the dialog template and string tables, CWinApp and AfxWinMain, and the
// screen's metrics (dialog units, dpi, GetSystemMetrics).

#include "platform/window/detail/Internal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace afx {
namespace {

double ScreenDpi() {
    if (!UiStarted() || QGuiApplication::primaryScreen() == nullptr) {
        return 96.0;
    }
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

} // namespace

int DialogUnitsToPixelsX(int units) {
    return static_cast<int>(std::lround(units * 6.0 * ScreenDpi() / 96.0 / 4.0));
}

int DialogUnitsToPixelsY(int units) {
    return static_cast<int>(std::lround(units * 13.0 * ScreenDpi() / 96.0 / 8.0));
}

int ScaleForDpi(int pixels) {
    return static_cast<int>(std::lround(pixels * ScreenDpi() / 96.0));
}

} // namespace afx

namespace {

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

// The dialog layout adds this to make room for the caption: 19 pixels beside a classic
// dialog frame of 24 (an 18-pixel caption, 3-pixel edges). A window manager's taller frame
// is added too, so the layout keeps its room below the picture on any desktop (with no
// frame, as offscreen or under a bare X server: 19).
int MenuHeight() {
    return afx::OnUi(afx::ScaleForDpi(19), [] {
        int extra = 0;
        CWnd* main = AfxGetMainWnd();
        afx::WindowObject* object = main ? afx::Lookup(main->m_hWnd) : nullptr;
        if (object != nullptr && object->widget && object->widget->isVisible()) {
            QWidget* widget = object->widget;
            const int frame = widget->frameGeometry().height() - widget->height();
            extra = std::max(0, frame - afx::ScaleForDpi(24));
        }
        return afx::ScaleForDpi(19) + extra;
    });
}

} // namespace

// ---------------------------------------------------------------------------------
// Templates and strings

void AfxRegisterDialogTemplate(const DLGTEMPLATE_DESC& dialogTemplate) {
    std::lock_guard lock(Resources().mutex);
    Resources().dialogs[dialogTemplate.nId] = &dialogTemplate;
}

const DLGTEMPLATE_DESC* afx::FindDialogTemplate(UINT nId) {
    std::lock_guard lock(Resources().mutex);
    auto it = Resources().dialogs.find(nId);
    return it == Resources().dialogs.end() ? nullptr : it->second;
}

void AfxRegisterString(UINT nId, const char* pszText) {
    std::lock_guard lock(Resources().mutex);
    Resources().strings[nId] = pszText;
}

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
// Application

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName) {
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

CWnd* AfxGetMainWnd() {
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd != nullptr) {
        return app->m_pMainWnd;
    }
    return afx::OutermostModal();
}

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
// Screen metrics

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CYMENU:
        return MenuHeight();
    case SM_CXICON:
    case SM_CYICON:
        return afx::ScaleForDpi(32);
    default:
        return 0;
    }
}
