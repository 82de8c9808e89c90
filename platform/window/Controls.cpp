// The controls: the widgets of push buttons, check boxes, combo boxes and statics
// (from a dialog template or CButton::Create), the owner-drawn button's painting, the
// default processing of button and combo box messages, and CButton and CComboBox.

#include "platform/window/detail/Internal.h"
#include "platform/window/detail/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace afx {
namespace {

// Turns template items and CButton::Create calls into Qt widgets and lets message-style code drive
// them. CreateTemplateControl picks a CWnd and a kind, registers a window object, builds the
// widget and stores it in that object last; CButton::Create takes a like path for a single button.
// User actions go out through NotifyParent, while the CButton and CComboBox methods send messages
// that ButtonDefaultProc and ComboDefaultProc answer from the widget or the object. An owner-drawn
// button paints by sending WM_DRAWITEM to its parent, and CButton::OnChildNotify hands that
// message to DrawItem.
bool EqualsNoCase(const char* a, const char* b) {
    // A null matches nothing, not even another null.
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a && *b; ++a, ++b) {
        // std::tolower is undefined for negative values, so a char above 127 has to pass through
        // unsigned char first.
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    // The loop stops at the end of the shorter text, so both must be at their terminator here:
    // "button" against "buttons" compares '\0' with 's' and fails.
    return *a == *b;
}

void SetFocusPolicy(QWidget* widget, Kind kind, DWORD style) {
    if (kind == Kind::Static || kind == Kind::IconStatic) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else if (kind == Kind::PushButton && (style & BS_TYPEMASK) == BS_OWNERDRAW) {
        // Tiles never take the focus: no focus look, and Enter stays with the default button.
        widget->setFocusPolicy(Qt::NoFocus);
    } else {
        // Without WS_TABSTOP a control can still be focused by a click, but the Tab key skips it.
        widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// The button type is a number under BS_TYPEMASK, not a set of flags, so it is compared whole. Type
// values other than the two check box ones, owner draw included, give a push button.
Kind ButtonKind(DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    return (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) ? Kind::CheckBox : Kind::PushButton;
}

// The widget of a new button window (push, default push, owner draw, check box).
QWidget* CreateButtonWidget(WindowObject* object, QWidget* parent, DWORD style) {
    // The click handlers capture the handle, not the WindowObject pointer, so they hold no pointer
    // into an object that may have been unregistered by the time of the click.
    const HWND hwnd = ToHwnd(object);
    const DWORD type = style & BS_TYPEMASK;
    QWidget* widget = nullptr;
    if (object->kind == Kind::CheckBox) {
        auto* box = new QCheckBox(parent);
        box->setText(QString::fromStdString(object->text));
        // Qt toggles the box before it emits clicked, so BN_CLICKED sees the new state.
        QObject::connect(box, &QCheckBox::clicked, box, [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
        widget = box;
    } else {
        auto* button = new ButtonWidget(hwnd, type == BS_OWNERDRAW, parent);
        // An owner-drawn button gets no text in Qt; whoever handles WM_DRAWITEM paints its face.
        if (type != BS_OWNERDRAW) {
            button->setText(QString::fromStdString(object->text));
        }
        // Enter presses the template's default button, and only that one: a button never
        // becomes the default by taking the focus.
        button->setAutoDefault(false);
        button->setDefault(type == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, button,
                         [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
        widget = button;
    }
    SetFocusPolicy(widget, object->kind, style);
    return widget;
}

// The template's height includes the dropped-down list; the closed box is one line.
QWidget* CreateComboWidget(WindowObject* object, QWidget* parent, QRect& rect) {
    const HWND hwnd = ToHwnd(object);
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so CB_SETCURSEL
    // and CB_SELECTSTRING change the selection without a CBN_SELCHANGE.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [hwnd](int) { NotifyParent(hwnd, CBN_SELCHANGE); });
    // With a template height of 100, a size hint of 24 and a font height of 16, the closed box is
    // 24 high, an entry takes 18, and (100 - 24) / 18 lets the list show 4 entries. Both max calls
    // keep the division and the entry count at 1 or more.
    const int closed = std::min(rect.height(), combo->sizeHint().height());
    const int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
    combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / itemHeight));
    // The caller's rect is shrunk here because CreateTemplateControl sets the geometry from it
    // afterwards.
    rect.setHeight(closed);
    SetFocusPolicy(combo, Kind::ComboBox, object->style);
    return combo;
}

QWidget* CreateIconWidget(const DLGITEMTEMPLATE_DESC& item, QWidget* parent, QRect& rect) {
    auto* label = new QLabel(parent);
    const int size = GetSystemMetrics(SM_CXICON);
    HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(item.nImageId));
    // When no icon is found the label stays empty but still takes up the icon's rectangle.
    if (const QIcon* qicon = LookupIcon(icon)) {
        label->setPixmap(qicon->pixmap(size, size));
    }
    // As in Win32, an icon static takes the icon's size.
    rect.setSize(QSize(size, size));
    SetFocusPolicy(label, Kind::IconStatic, item.style);
    return label;
}

QWidget* CreateStaticWidget(WindowObject* object, QWidget* parent) {
    auto* label = new QLabel(parent);
    // QLabel would otherwise guess the format, and a text that looks like HTML would be shown as
    // rich text instead of as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(StaticText(object->text, object->style));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetFocusPolicy(label, Kind::Static, object->style);
    return label;
}

// The template sizes a check box for a narrower system font than ours: take what the
// text lacks from the gap between box and text, so the control keeps its rectangle.
void FitCheckBoxText(QCheckBox* box) {
    // Needs the final geometry, so it runs after setGeometry. If the text wants 128 pixels, the
    // box has 125 and the style's gap is 6, the overflow is 3 and the gap becomes 3. With an
    // overflow of 10 the gap stops at 1, and the rest of the text still lacks room.
    const int overflow = box->sizeHint().width() - box->width();
    if (overflow <= 0) {
        return;
    }
    const int spacing = box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    box->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: %1px; }").arg(std::max(1, spacing - overflow)));
}

void ApplyCommonState(QWidget* widget, DWORD style) {
    widget->setEnabled((style & WS_DISABLED) == 0);
    // Set explicitly, so a hidden control stays hidden when its dialog is shown.
    widget->setVisible((style & WS_VISIBLE) != 0);
}

// The layer's own CWnd of a template control, and the kind of window it is.
std::unique_ptr<CWnd> TemplateControlWnd(const DLGITEMTEMPLATE_DESC& item, Kind& kind) {
    // A missing class name falls through both comparisons and ends as a static, as does a class
    // other than button and combobox.
    const char* cls = item.pszClass ? item.pszClass : "";
    if (EqualsNoCase(cls, "button")) {
        kind = ButtonKind(item.style);
        return std::make_unique<CButton>();
    }
    if (EqualsNoCase(cls, "combobox")) {
        kind = Kind::ComboBox;
        return std::make_unique<CComboBox>();
    }
    kind = (item.style & SS_TYPEMASK) == SS_ICON ? Kind::IconStatic : Kind::Static;
    return std::make_unique<CStatic>();
}

// CB_SELECTSTRING: selects the first entry after `start` that begins with the text,
// case-insensitive, wrapping around.
LRESULT SelectString(QComboBox* combo, WPARAM wParam, LPARAM lParam) {
    const int count = combo->count();
    const char* text = reinterpret_cast<const char*>(lParam);
    if (text == nullptr || count == 0) {
        return CB_ERR;
    }
    const QString prefix = QString::fromUtf8(text);
    // WPARAM is unsigned, so a start of -1 arrives as a huge value; the cast through INT_PTR
    // brings the sign back.
    int start = static_cast<int>(static_cast<INT_PTR>(wParam));
    // A start outside the list means a search from the first entry, as -1 does.
    if (start < -1 || start >= count) {
        start = -1;
    }
    // With 4 entries and start 2 the order is 3, 0, 1, 2, so the start entry itself is tried last;
    // with start -1 it is 0, 1, 2, 3. An empty text is a prefix of any entry and selects the first
    // one tried.
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        if (combo->itemText(index).startsWith(prefix, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(index);
            return index;
        }
    }
    return CB_ERR;
}

// Appends at the end: the count before the insertion is the new entry's index. A null text adds an
// empty entry.
LRESULT AddString(QComboBox* combo, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    const int index = combo->count();
    combo->insertItem(index, QString::fromUtf8(text ? text : ""));
    return index;
}

// An index outside the list, -1 included, clears the selection and gives CB_ERR, so that result
// does not mean the box was left as it was.
LRESULT SetCurSel(QComboBox* combo, WPARAM wParam) {
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

} // namespace

// Drops the '&' that marks a shortcut letter and keeps the character after it: "Save && E&xit"
// becomes "Save & Exit". A lone '&' at the very end has nothing to mark and stays. With
// SS_NOPREFIX the text is shown unchanged.
QString StaticText(const std::string& text, DWORD style) {
    if (style & SS_NOPREFIX) {
        return QString::fromStdString(text);
    }
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return QString::fromStdString(shown);
}

// RECT's right and bottom lie just outside the area, so {10, 20, 110, 50} is 100 wide and 30 high.
QRect ToQRect(const RECT& rc) {
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// Adds the width and height to the origin because QRect::right() and bottom() name the last pixel
// inside, one less than RECT needs.
RECT ToRect(const QRect& rc) {
    return RECT{rc.x(), rc.y(), rc.x() + rc.width(), rc.y() + rc.height()};
}

void CreateTemplateControl(WindowObject* dialog, const DLGITEMTEMPLATE_DESC& item) {
    Kind kind = Kind::Static;
    std::unique_ptr<CWnd> wnd = TemplateControlWnd(item, kind);
    // The raw pointer is taken before the call below, which moves the unique_ptr away and passes
    // ownership of the control's CWnd to the registration.
    CWnd* target = wnd.get();
    WindowObject* object = RegisterWindow(kind, ToHwnd(dialog), item.nId, target, std::move(wnd));
    object->style = item.style;
    object->exStyle = item.exStyle;
    object->text = item.pszText ? item.pszText : "";
    QWidget* parent = dialog->widget;

    // Position and size are converted from dialog units on their own, each with its own rounding.
    // The combo box and icon cases below then change the size, so the geometry is set after the
    // switch.
    QRect rect(DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
               DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy));
    QWidget* widget = nullptr;
    switch (kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
        widget = CreateButtonWidget(object, parent, item.style);
        break;
    case Kind::ComboBox:
        widget = CreateComboWidget(object, parent, rect);
        break;
    case Kind::IconStatic:
        widget = CreateIconWidget(item, parent, rect);
        break;
    case Kind::Static:
    case Kind::Dialog:
        widget = CreateStaticWidget(object, parent);
        break;
    }
    widget->setGeometry(rect);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        FitCheckBoxText(box);
    }
    ApplyCommonState(widget, item.style);
    object->widget = widget;
}

// Answers the check and image messages of a button. The checks go through qobject_cast, so a push
// button, or an object whose widget is gone, reads as unchecked and ignores BM_SETCHECK.
LRESULT ButtonDefaultProc(WindowObject& object, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = object.widget;
    switch (message) {
    case BM_GETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            // No notification: only a user's click sends BN_CLICKED.
            box->setChecked(static_cast<int>(wParam) == BST_CHECKED);
        }
        return 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP) {
            return 0;
        }
        // The object just keeps the handle: the earlier bitmap goes back to the sender and is not
        // deleted here. The image is stored even without a widget, and a present one is asked to
        // repaint.
        HBITMAP previous = object.image;
        object.image = reinterpret_cast<HBITMAP>(lParam);
        if (widget != nullptr) {
            widget->update();
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(object.image) : 0;
    default:
        return 0;
    }
}

LRESULT ComboDefaultProc(WindowObject& object, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* combo = qobject_cast<QComboBox*>(object.widget.data());
    if (combo == nullptr) {
        return 0;
    }
    switch (message) {
    case CB_ADDSTRING:
        return AddString(combo, lParam);
    case CB_GETCOUNT:
        return combo->count();
    case CB_GETCURSEL:
        // Qt's "nothing selected" is a negative index; callers of the message expect CB_ERR.
        return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_SETCURSEL:
        return SetCurSel(combo, wParam);
    case CB_SELECTSTRING:
        return SelectString(combo, wParam, lParam);
    default:
        return 0;
    }
}

bool ButtonWidget::event(QEvent* event) {
    const bool handled = QPushButton::event(event);
    // DrawItem paints the whole button: nothing of the dialog is painted under it, and a
    // move shifts its pixels on the backing store instead of painting them anew. Set when
    // the button is polished: set at its creation, the attribute is gone again by the time
    // it first paints.
    if (m_ownerDraw && event->type() == QEvent::Polish) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    return handled;
}

void ButtonWidget::paintEvent(QPaintEvent* event) {
    if (!m_ownerDraw) {
        QPushButton::paintEvent(event);
        return;
    }
    // Looked up by handle at each paint, since the widget can outlive its registration; an
    // owner-drawn button then paints nothing.
    WindowObject* object = Lookup(m_hwnd);
    if (object == nullptr) {
        return;
    }
    const HWND parent = reinterpret_cast<HWND>(object->parent);
    QPainter painter(this);
    HDC dc = CreatePaintDc(m_hwnd, &painter);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(object->id);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = m_hwnd;
    item.hDC = dc;
    // The rectangle is in the button's own coordinates, starting at 0, 0, not in the dialog's.
    item.rcItem = RECT{0, 0, width(), height()};
    CallSafely([&] {
        Send(parent, WM_DRAWITEM, static_cast<WPARAM>(object->id), reinterpret_cast<LPARAM>(&item));
    });
    // The dc was made on the painter of this stack frame, so it is released before the painter is
    // destroyed.
    DeleteDC(dc);
}

} // namespace afx

using afx::WindowObject;

// ---------------------------------------------------------------------------------
// CButton

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

CButton::CButton() = default;

CButton::~CButton() = default;

// Makes a button at run time. It fails when this object already has a window or the parent has no
// live widget. The rect is in pixels, unlike a template's dialog units.
BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return afx::OnUi<BOOL>(FALSE, [&] {
        WindowObject* parent = pParentWnd ? afx::Lookup(pParentWnd->m_hWnd) : nullptr;
        if (m_hWnd != nullptr || parent == nullptr || !parent->widget) {
            return FALSE;
        }
        // The null last argument hands over no ownership: the caller keeps this CButton, whereas a
        // template control's CWnd belongs to its registration.
        WindowObject* object = afx::RegisterWindow(afx::ButtonKind(dwStyle), pParentWnd->m_hWnd,
                                                   static_cast<int>(nID), this, nullptr);
        object->style = dwStyle;
        object->text = lpszCaption ? lpszCaption : "";
        QWidget* widget = afx::CreateButtonWidget(object, parent->widget, dwStyle);
        widget->setGeometry(afx::ToQRect(rect));
        afx::ApplyCommonState(widget, dwStyle);
        object->widget = widget;
        return TRUE;
    });
}

// Returns the bitmap set before, which stays the caller's to release.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(
        SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CButton::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

// Draws nothing by default; a derived class supplies the picture of an owner-drawn button.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Receives the WM_DRAWITEM meant for the parent and lets the button draw itself. TRUE reports the
// message as handled, and the result is stored just when the caller passed a place for it.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) {
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult != nullptr) {
        *pResult = TRUE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------
// CComboBox

int CComboBox::AddString(LPCSTR lpszString) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
}

// An nStartAfter of -1 searches from the first entry. The result is the index selected, or CB_ERR
// with the selection unchanged.
int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                                        reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
}

int CComboBox::SetCurSel(int nSelect) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
}

int CComboBox::GetCount() const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0));
}
