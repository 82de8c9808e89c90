// The desktop's file chooser (CFileDialog), message boxes, and files dropped on a window
// (DragAcceptFiles, WM_DROPFILES, DragQueryFile).

#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Widgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace afx {
namespace {

// Held in a function-local static, so it is built on first use whatever the order in which other
// statics are initialised. An empty hook means the dialog runs without one.
FileDialogHook& FileHook() {
    static FileDialogHook hook;
    return hook;
}

MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}

// The files of each live HDROP (user-interface thread).
std::unordered_map<std::uintptr_t, std::vector<std::string>>& Drops() {
    static std::unordered_map<std::uintptr_t, std::vector<std::string>> drops;
    return drops;
}

// The widget a dialog of the program opens over: the given window's, else the main one's.
QWidget* OwnerWidget(CWnd* pParent) {
    // A null window, a handle that Lookup no longer knows and a window without a widget all fall
    // through to the next candidate. When neither has a widget the result is null and the dialog
    // opens without a parent.
    for (CWnd* wnd : {pParent, AfxGetMainWnd()}) {
        if (WindowObject* object = wnd ? Lookup(wnd->m_hWnd) : nullptr; object && object->widget) {
            return object->widget;
        }
    }
    return nullptr;
}

// MFC's "Text|*.a;*.b|All|*||" as the toolkit's "Text (*.a *.b);;All (*)".
QString NameFilters(const std::string& filter) {
    // "Text|*.a;*.b|All|*||" splits into "Text", "*.a;*.b", "All", "*" and two empty parts. The
    // loop takes the pairs at 0 and 2 and stops at the empty label at 4. A last label without a
    // pattern is dropped, and an empty filter gives an empty result.
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        filters << parts[i] + QStringLiteral(" (") +
                       parts[i + 1].replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QStringLiteral(")");
    }
    return filters.join(QStringLiteral(";;"));
}

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data == nullptr) {
        return files;
    }
    // URLs that are not local files are skipped, so a drag of web links alone yields an empty
    // list, which both drag handlers turn down.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return files;
}

bool AcceptsFiles(HWND hwnd) {
    WindowObject* object = Lookup(hwnd);
    return object != nullptr && (object->exStyle & WS_EX_ACCEPTFILES) != 0;
}

} // namespace

void SetFileDialogHook(FileDialogHook hook) {
    FileHook() = std::move(hook);
}

void SetMessageBoxHook(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}

void SendDroppedFiles(HWND hwnd, std::vector<std::string> files) {
    // Each call gets a handle of its own, so a drop delivered while another is still being handled
    // keeps a separate entry.
    const std::uintptr_t handle = NewHandle();
    Drops().emplace(handle, std::move(files));
    CallSafely([&] { Send(hwnd, WM_DROPFILES, handle, 0); });
    // The handle is valid only while the message is being handled; a handler that needs the names
    // later must copy them. If it has already called DragFinish, this erase finds nothing and does
    // no harm.
    Drops().erase(handle);
}

void DialogWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsFiles(m_hwnd) && !LocalFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DialogWidget::dropEvent(QDropEvent* event) {
    std::vector<std::string> files = LocalFiles(event->mimeData());
    // Checked again because the window may have stopped accepting files since the drag entered it.
    if (!AcceptsFiles(m_hwnd) || files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag source waits for the drop to end: the files are handled once it has.
    const HWND hwnd = m_hwnd;
    // The handle and the names are captured by value because the event is gone by the time this
    // runs. With the widget as context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [hwnd, files = std::move(files)]() mutable {
        SendDroppedFiles(hwnd, std::move(files));
    });
}

} // namespace afx

// ---------------------------------------------------------------------------------
// Drops

void CWnd::DragAcceptFiles(BOOL bAccept) {
    // Two settings change together: the widget's flag makes the toolkit deliver drag events at
    // all, and the style bit is what AcceptsFiles tests when they arrive.
    afx::WithWidget(m_hWnd, [&](afx::WindowObject& object, QWidget& widget) {
        if (bAccept) {
            object.exStyle |= WS_EX_ACCEPTFILES;
        } else {
            object.exStyle &= ~WS_EX_ACCEPTFILES;
        }
        widget.setAcceptDrops(bAccept != FALSE);
    });
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, char* lpszFile, UINT cch) {
    return afx::OnUi<UINT>(0, [&]() -> UINT {
        auto it = afx::Drops().find(reinterpret_cast<std::uintptr_t>(hDrop));
        if (it == afx::Drops().end()) {
            return 0;
        }
        const std::vector<std::string>& files = it->second;
        // This value asks for the number of files. It has to be tested before the range check,
        // which would answer 0 for it.
        if (iFile == 0xFFFFFFFF) {
            return static_cast<UINT>(files.size());
        }
        if (iFile >= files.size()) {
            return 0;
        }
        const std::string& file = files[iFile];
        // The length leaves out the terminator, so a caller needs a buffer one byte larger.
        if (lpszFile == nullptr) {
            return static_cast<UINT>(file.size());
        }
        if (cch == 0) {
            return 0;
        }
        // One byte is kept for the terminator; cch is at least 1 here, so the subtraction cannot
        // wrap. An 8-byte name with cch 5 copies 4 bytes and returns 4.
        const std::size_t n = std::min<std::size_t>(file.size(), cch - 1);
        std::memcpy(lpszFile, file.data(), n);
        lpszFile[n] = '\0';
        return static_cast<UINT>(n);
    });
}

void DragFinish(HDROP hDrop) {
    afx::RunOnUi([&] { afx::Drops().erase(reinterpret_cast<std::uintptr_t>(hDrop)); });
}

// ---------------------------------------------------------------------------------
// CFileDialog

CFileDialog::CFileDialog(BOOL, LPCSTR, LPCSTR lpszFileName, DWORD, LPCSTR lpszFilter,
                         CWnd* pParentWnd)
    : m_strFilter(lpszFilter != nullptr ? lpszFilter : ""),
      m_strPathName(lpszFileName != nullptr ? lpszFileName : ""), m_pParentWnd(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
    return afx::OnUi<INT_PTR>(IDCANCEL, [&]() -> INT_PTR {
        QFileDialog dialog(afx::OwnerWidget(m_pParentWnd));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (const QString filters = afx::NameFilters(m_strFilter); !filters.isEmpty()) {
            dialog.setNameFilter(filters);
        }
        if (afx::FileHook()) {
            // Queued before exec(), which blocks: the hook runs from the dialog's own event loop
            // and can then drive it.
            QTimer::singleShot(0, &dialog, [&dialog] { afx::FileHook()(dialog); });
        }
        // Accepting with nothing selected counts as a cancel, and m_strPathName then keeps its
        // earlier value.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return IDCANCEL;
        }
        m_strPathName = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
        return IDOK;
    });
}

std::string CFileDialog::GetFileName() const {
    // "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
    const std::size_t slash = m_strPathName.rfind('/');
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

// ---------------------------------------------------------------------------------
// Message boxes

int AfxMessageBox(LPCSTR lpszText, UINT nType) {
    const std::string text = lpszText != nullptr ? lpszText : "";
    return afx::OnUi<int>(IDOK, [&] {
        CWinApp* app = AfxGetApp();
        const QString title =
            QString::fromUtf8(app && app->m_pszAppName ? app->m_pszAppName : "Mosaiq");
        QMessageBox box((nType & MB_ICONWARNING) != 0 ? QMessageBox::Warning
                                                      : QMessageBox::Information,
                        title, QString::fromUtf8(text), QMessageBox::Ok, afx::OwnerWidget(nullptr));
        // Without this the toolkit guesses the format, and text that looks like markup would be
        // rendered instead of shown as written.
        box.setTextFormat(Qt::PlainText);
        if (afx::BoxHook()) {
            QTimer::singleShot(0, &box, [&box] { afx::BoxHook()(box); });
        }
        box.exec();
        // OK is the only button, so closing the box in any other way gives the same answer.
        return IDOK;
    });
}
