#include "app/PuzzleApp.h"

#include "ui/PuzzleDlg.h"

BEGIN_MESSAGE_MAP(CPuzzleApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CPuzzleApp::CPuzzleApp() = default;

CPuzzleApp::~CPuzzleApp() = default;

CPuzzleApp theApp;

BOOL CPuzzleApp::InitInstance() {
    Enable3dControls();
    {
        CPuzzleDlg dlg;
        dlg.SetStartupPictures(m_pictureFiles);
        m_pMainWnd = &dlg;
        dlg.DoModal(); // OK and Cancel end the program alike
        m_pMainWnd = nullptr;
    }
    // No message loop of the application's own: the program ends with the dialog.
    return FALSE;
}
