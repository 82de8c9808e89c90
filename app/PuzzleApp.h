#pragma once
// The application object: shows the puzzle dialog modally and ends with it.

#include "platform/window/Afx.h"

#include <string>
#include <vector>

class CPuzzleApp : public CWinApp {
public:
    CPuzzleApp();
    ~CPuzzleApp() override;

    BOOL InitInstance() override;
    // Picture files the dialog opens with (the command line's), before AfxWinMain.
    void SetPictureFiles(std::vector<std::string> files) { m_pictureFiles = std::move(files); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string> m_pictureFiles;
};

extern CPuzzleApp theApp;
