#pragma once
// The application object: shows the puzzle dialog modally and ends with it.

#include "platform/window/Afx.h"

class CPuzzleApp : public CWinApp {
public:
    CPuzzleApp();
    ~CPuzzleApp() override;

    BOOL InitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
};

extern CPuzzleApp theApp;
