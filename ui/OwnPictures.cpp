// The user's own pictures: opened from the menu, dropped on the window or named on the
// command line, they join the list after the nine and are cut like them.

#include "ui/PuzzleDlg.h"

#include "ui/Pictures.h"

// Only appends to the list and m_ownPictures; selecting a row and building are left to the
// callers, so OnInitDialog can use it before the first board exists.
int CPuzzleDlg::AddPictures(const std::vector<std::string>& paths,
                            std::vector<OpenFailure>& failures) {
    auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_PICTURE_LIST));
    int first = -1;
    for (const std::string& path : paths) {
        auto bitmap = std::make_unique<CBitmap>();
        std::string reason;
        if (!bitmap->LoadPictureFile(path.c_str(), OWN_PICTURE_MAX_WIDTH, OWN_PICTURE_MAX_HEIGHT,
                                     reason)) {
            failures.push_back({path, reason});
            continue;
        }
        std::string name = PictureFileDisplayName(path);
        // Taken before the push_back below, so it is this picture's own row: with 9 built-in and 2
        // own pictures it is 11.
        const int row = PictureCount() + OwnPictureCount();
        if (pList != nullptr) {
            pList->AddString(name.c_str());
        }
        // Must stay in step with AddString, since BuildBoard finds the bitmap at m_ownPictures[row
        // - PictureCount()].
        m_ownPictures.push_back({std::move(name), std::move(bitmap)});
        if (first < 0) {
            first = row;
        }
    }
    return first;
}

std::string CPuzzleDlg::FailureText(const std::vector<OpenFailure>& failures) {
    if (failures.size() == 1) {
        return "Mosaiq could not open \"" + PictureFileDisplayName(failures[0].path) +
               "\": " + failures[0].reason + ".";
    }
    std::string text = "Mosaiq could not open these files:\n";
    for (const OpenFailure& failure : failures) {
        text += "\n\"" + PictureFileDisplayName(failure.path) + "\": " + failure.reason + ".";
    }
    return text;
}

int CPuzzleDlg::OpenPictures(const std::vector<std::string>& paths) {
    if (m_bAbort.load() || paths.empty()) {
        return -1;
    }
    std::vector<OpenFailure> failures;
    const int first = AddPictures(paths, failures);
    if (first >= 0) {
        ShowOpenedPicture(first);
    }
    if (!failures.empty()) {
        AfxMessageBox(FailureText(failures).c_str(), MB_OK | MB_ICONWARNING);
    }
    return first;
}

void CPuzzleDlg::ShowOpenedPicture(int row) {
    if (IsSolveInProgress()) {
        // A second call during the same solve overwrites the row, so the latest opening wins.
        m_nPendingPicture = row; // no rebuild under a worker
        return;
    }
    m_nPendingPicture = -1;
    KillTimer(m_nTimerId);
    if (auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_PICTURE_LIST))) {
        // BuildBoard takes the row from the list's selection, so this has to come first.
        pList->SetCurSel(row);
    }
    BuildBoard(m_nGridSize);
    if (IsAutoRunChecked() && !IsIconic()) {
        StartSolve();
    }
}

void CPuzzleDlg::SetStartupPictures(std::vector<std::string> paths, std::FILE* errors) {
    m_startupFiles = std::move(paths);
    // Borrowed, not owned: the stream has to stay open until OnInitDialog has written to it.
    m_pStartupErrors = errors;
}

void CPuzzleDlg::OnOpenPicture() {
    if (m_bAbort.load()) {
        return;
    }
    const std::string filter = AfxPictureFileFilter();
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(),
                       this);
    if (dialog.DoModal() == IDOK) {
        // OpenPictures tests m_bAbort again, as a close may begin while the file dialog is open.
        OpenPictures({dialog.GetPathName()});
    }
}

void CPuzzleDlg::OnDropFiles(HDROP hDropInfo) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With no buffer the call gives the length without its terminator: 8 for "/a/b.bmp", so 9
        // bytes are set aside, and the resize to the second call's result drops the terminator
        // again.
        std::string path(DragQueryFile(hDropInfo, i, nullptr, 0) + 1, '\0');
        path.resize(DragQueryFile(hDropInfo, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
    }
    // Frees the drop handle, so it comes after the last query, and before a message box can hold
    // things up.
    DragFinish(hDropInfo);
    OpenPictures(paths);
}
